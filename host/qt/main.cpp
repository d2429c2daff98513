// tivaloren: the desktop program. The options are read before the toolkit starts, so --help and
// --version work without a display.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QFile>
#include <string>

#include "host/qt/main_window.h"

int main(int argc, char** argv) {
  CLI::App options("Tivaloren: a TMS9900 home computer emulator.", "tivaloren");
  std::string rom;
  options.add_option("rom", rom, "ROM image to open at start, as File > Open would");
  options.set_version_flag("--version", "tivaloren 0.02J");
  CLI11_PARSE(options, argc, argv);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tivaloren"));
  QApplication::setApplicationVersion(QStringLiteral("0.02J"));
  QApplication::setDesktopFileName(QStringLiteral("tivaloren"));

  tivaloren::qt::MainWindow window;
  window.show();
  if (!window.ShowFirstPicture()) return -1;
  if (!rom.empty()) window.OpenWithoutDialog(QFile::decodeName(rom.c_str()));
  return QApplication::exec();
}
