// The baseline of start_time.sh: the least a Qt program does to cover the
// screen in one colour (a frameless window over the whole screen, outside
// the window manager, filled with the colour given as RRGGBB).
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::X11BypassWindowManagerHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(QString("#") + (argc > 1 ? argv[1] : "008000")));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}
