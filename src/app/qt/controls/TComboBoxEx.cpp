#include "app/qt/controls/TComboBoxEx.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "app/qt/controls/SystemColor.h"
#include "app/qt/controls/TImageList.h"

namespace controls {

namespace {

// Hands every row of the drop-down list to the combo box's own drawing.
class ItemDelegate final : public QStyledItemDelegate {
 public:
  explicit ItemDelegate(TComboBoxEx* combo) : QStyledItemDelegate(combo), combo_(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TComboBoxEx::ItemState state;
    if (option.state & QStyle::State_Selected) state |= TComboBoxEx::ItemStateFlag::Selected;
    if (option.state & QStyle::State_HasFocus) state |= TComboBoxEx::ItemStateFlag::Focused;
    painter->save();
    combo_->DrawItem(*painter, index.row(), option.rect, state);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), combo_->ItemHeight()};
  }

 private:
  TComboBoxEx* combo_;
};

// Styles that open the list over the current item show every row at once;
// the list of this control drops down below it and scrolls after ten rows.
class DropDownListStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

TComboBoxEx::TComboBoxEx(QWidget* parent) : QComboBox(parent) {
  auto* style = new DropDownListStyle;
  style->setParent(this);
  setStyle(style);
  setItemDelegate(new ItemDelegate(this));
  setMaxVisibleItems(10);
}

void TComboBoxEx::SetShowImages(bool show) {
  if (show == showImages_) return;
  showImages_ = show;
  update();
}

void TComboBoxEx::SetItemHeight(int height) {
  itemHeight_ = height;
  if (view() != nullptr) view()->doItemsLayout();
}

int TComboBoxEx::ImageIndexOf(int index) const {
  if (index < 0 || index >= imgIndexes_.size()) return 0;
  bool ok = false;
  const int image = imgIndexes_[index].trimmed().toInt(&ok, 10);
  return ok ? image : 0;
}

void TComboBoxEx::DrawDefault(QPainter& painter, int index, const QRect& rect,
                              ItemState state) const {
  const QPalette& pal = palette();
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  const bool selected = state.testFlag(ItemStateFlag::Selected);
  painter.fillRect(rect, pal.color(group, selected ? QPalette::Highlight : QPalette::Base));
  painter.setPen(pal.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter.setFont(font());
  painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   itemText(index));
}

void TComboBoxEx::DrawItem(QPainter& painter, int index, const QRect& rect, ItemState state) const {
  if (!showImages_ || images_.isNull()) {
    DrawDefault(painter, index, rect, state);
    return;
  }
  const QPalette& pal = palette();
  const bool selected = state.testFlag(ItemStateFlag::Selected);
  QColor brush = SystemColor(pal, SysColor::Window);
  QColor text = selected ? SystemColor(pal, SysColor::HighlightText)
                         : pal.color(QPalette::Active, QPalette::Text);
  // The selected row takes the active caption colour, not the highlight.
  if (selected) brush = SystemColor(pal, SysColor::ActiveCaption);
  if (!isEnabled()) {
    text = SystemColor(pal, SysColor::InactiveCaption);
    brush = SystemColor(pal, SysColor::Window);
  }
  painter.fillRect(rect, brush);
  // The picture keeps its normal look, also in a disabled control.
  images_->Draw(painter, rect.left() + 2, rect.top(), ImageIndexOf(index));
  painter.setPen(text);
  painter.setFont(font());
  painter.drawText(rect.adjusted(23, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   itemText(index));
}

void TComboBoxEx::paintEvent(QPaintEvent* /*e*/) {
  ++paintCount_;
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0) return;
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  ItemState state = ItemStateFlag::ComboBoxEdit;
  // As in a list, the closed box shows its item selected while it has the focus.
  if (hasFocus()) state |= ItemStateFlag::Selected | ItemStateFlag::Focused;
  painter.save();
  painter.setClipRect(field);
  DrawItem(painter, currentIndex(), field, state);
  painter.restore();
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = field;
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace controls
