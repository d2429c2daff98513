// tivaloren: the desktop program. The options are read before the toolkit starts, so --help and
// --version work without a display.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "host/common/frame_pacer.h"
#include "host/dap/headless_session.h"
#include "host/qt/dap_bridge.h"
#include "host/qt/main_window.h"
#include "host/qt/translation.h"
#include "tivaloren_version.h"

namespace {

using tivaloren::host::FramePacer;

// What the options leave behind for Run. speed is a FramePacer step index, not a factor, and an
// empty rom means that no program was named.
struct CommandLine {
  std::string rom;
  int speed = FramePacer::RealTime;
  int scale = 1;
  bool dap = false;
};

// A speed the menu does not offer is refused with the list of those it does.
std::string CheckSpeed(const std::string& text) {
  if (FramePacer::SpeedIndexOf(text)) return {};
  return "'" + text + "' is not a speed: use 1/4, 1/2, 1, 2, 4 or 8 (times real time) or max (unlimited)";
}

void Describe(CLI::App& options, CommandLine& line) {
  options.add_option("rom", line.rom,
                     "ROM image or assembler source (.asm) to open at start, as File > Open would");
  // The check runs before the callback, so SpeedIndexOf has already accepted the text when its
  // result is dereferenced here.
  options
      .add_option_function<std::string>(
          "--speed", [&line](const std::string& text) { line.speed = *FramePacer::SpeedIndexOf(text); },
          "Times real time (60 frames a second): 1/4, 1/2, 1, 2, 4, 8, or max for unlimited (default 1)")
      ->type_name("FACTOR|max")
      ->check(CheckSpeed);
  options.add_option("--scale", line.scale, "Picture magnification, 1 to 3 (default 1)")
      ->type_name("N")
      ->check(CLI::Range(1, 3));
  // Naming a rom together with --dap is a parse error, so Run never opens a program beside the
  // adapter.
  options
      .add_flag(
          "--dap", line.dap,
          "Serve the debug adapter protocol on standard input and output for an editor, the window "
          "showing the picture (without a display, no window); the program comes from the launch request")
      ->excludes("rom");
  options.set_version_flag("--version", std::string("tivaloren ") + tivaloren::version::DesktopNumber);
}

// A toolkit platform is named, or a display is there to show the window on.
bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, and the search goes on with the next name.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App options("Tivaloren: a TMS9900 home computer emulator.", "tivaloren");
  CommandLine line;
  Describe(options, line);
  // On --help, --version or a bad option this macro returns from Run with CLI11's exit code,
  // before QApplication is made.
  CLI11_PARSE(options, argc, argv);
  if (line.dap && !HasDisplay()) return tivaloren::dap::ServeHeadless(0, 1, TIVALOREN_ASM_LIBRARY_DIR);

  QApplication app(argc, argv);
  // The names must be set before the window exists: its RecentFiles member reads a default
  // QSettings, which finds its store by the organization and application names.
  QApplication::setApplicationName(QStringLiteral("tivaloren"));
  QApplication::setOrganizationName(QStringLiteral("tivaloren"));
  QApplication::setApplicationVersion(QString::fromLatin1(tivaloren::version::DesktopNumber));
  QApplication::setDesktopFileName(QStringLiteral("tivaloren"));
  tivaloren::qt::InstallQtJapaneseTranslation(app);

  tivaloren::qt::MainWindow window;
  QObject::connect(&window, &tivaloren::qt::MainWindow::closed, &app, &QApplication::quit);
  window.SetSpeed(line.speed);
  window.SetScale(line.scale);
  window.show();
  // The splash comes before the program, because drawing it clears the frame store and would
  // replace a picture already shown.
  if (!window.ShowFirstPicture()) return -1;
  if (!line.rom.empty()) window.OpenWithoutDialog(QFile::decodeName(line.rom.c_str()));
  // Declared after window, so the adapter is destroyed before the window it was given.
  std::unique_ptr<tivaloren::qt::DapBridge> adapter;
  if (line.dap) adapter = std::make_unique<tivaloren::qt::DapBridge>(window, 0, 1);
  return QApplication::exec();
}

}  // namespace

// An exception that escapes Run becomes one line on standard error and exit status 1.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tivaloren: %s\n", error.what());
    return 1;
  }
}
