// Build step: the program icon as a PNG, the form desktop icon themes take.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON.ico OUT.png\n", argv[0]);
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "%s: cannot convert %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
