// `TComboBoxEx`: a drop-down combo box that draws a small picture from an
// image list in front of each item's text; `ImgIndexes` names each item's
// picture. Every item, in the list and in the closed box, is drawn by
// `DrawItem`.
//
// Owns its two text lists; the image list belongs to whoever created it and
// is held by a guarded reference. User-interface thread only.
#pragma once

#include <QComboBox>
#include <QFlags>
#include <QPointer>
#include <QStringList>

#include "app/qt/controls/TImageList.h"

namespace controls {

class TComboBoxEx : public QComboBox {
  Q_OBJECT

 public:
  enum class ItemStateFlag { Selected = 1, Focused = 2, ComboBoxEdit = 4 };
  Q_DECLARE_FLAGS(ItemState, ItemStateFlag)

  explicit TComboBoxEx(QWidget* parent = nullptr);

  // Texts parallel to the items, kept for the caller; never read here.
  const QStringList& Values() const { return values_; }
  void SetValues(const QStringList& values) { values_ = values; }

  // Entry i: the decimal image index of item i.
  const QStringList& ImgIndexes() const { return imgIndexes_; }
  void SetImgIndexes(const QStringList& indexes) { imgIndexes_ = indexes; }

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images) { images_ = images; }

  bool ShowImages() const { return showImages_; }
  void SetShowImages(bool show);

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  // The image index item `index` is drawn with: its `ImgIndexes` entry, or
  // 0 for an item beyond the list or an entry that is no decimal number.
  int ImageIndexOf(int index) const;

  // Draws item `index` into `rect`: the owner-draw step for list rows and
  // for the closed box alike.
  void DrawItem(QPainter& painter, int index, const QRect& rect, ItemState state) const;

  // The number of times the control was painted; tells whether a change
  // asked for a redraw.
  int PaintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void DrawDefault(QPainter& painter, int index, const QRect& rect, ItemState state) const;

  QStringList values_;
  QStringList imgIndexes_;
  QPointer<TImageList> images_;
  bool showImages_ = false;
  int itemHeight_ = 16;
  int paintCount_ = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TComboBoxEx::ItemState)

}  // namespace controls
