// The program vi36dova: the main window and its message loop.
#include <QApplication>

#include "app/qt/FormStyle.h"
#include "app/qt/TfrmMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VI36Dova"));
  QApplication::setFont(app::FormFont());
  app::TfrmMain frmMain;
  frmMain.show();
  return QApplication::exec();
}
