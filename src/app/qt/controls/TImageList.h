// An image list: a numbered set of small pictures of one size, drawn by
// controls that show an image per item (`TComboBoxEx`).
//
// The owner (usually the window, as the QObject parent) frees it; controls
// hold only a guarded reference, which clears itself when the list goes.
// User-interface thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QVector>

class QPainter;

namespace controls {

class TImageList : public QObject {
  Q_OBJECT

 public:
  explicit TImageList(QObject* owner = nullptr, int width = 16, int height = 16);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }

  // Appends a picture, scaled to the list's size when it differs. Returns its index.
  int Add(const QPixmap& picture);
  // Loads a picture from a file or resource path and appends it; -1 when it cannot be read.
  int AddFromFile(const QString& path);

  QPixmap Image(int index) const;

  // Draws picture `index` with its top left at (x, y); nothing for an index
  // outside the list.
  void Draw(QPainter& painter, int x, int y, int index) const;

 private:
  int width_;
  int height_;
  QVector<QPixmap> images_;
};

}  // namespace controls
