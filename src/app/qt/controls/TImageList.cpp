#include "app/qt/controls/TImageList.h"

#include <QPainter>

namespace controls {

TImageList::TImageList(QObject* owner, int width, int height)
    : QObject(owner), width_(width), height_(height) {}

int TImageList::Add(const QPixmap& picture) {
  if (picture.width() != width_ || picture.height() != height_) {
    images_.push_back(
        picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } else {
    images_.push_back(picture);
  }
  return Count() - 1;
}

int TImageList::AddFromFile(const QString& path) {
  QPixmap picture;
  if (!picture.load(path)) return -1;
  return Add(picture);
}

QPixmap TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return images_[index];
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  painter.drawPixmap(x, y, images_[index]);
}

}  // namespace controls
