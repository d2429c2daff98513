// Open, Restart and Stop, 200 times, with frames flowing and with a report waiting for its box:
// no hang, no thread or window left behind.
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>

#include "host/common/menu_bar.h"
#include "host/qt/main_window.h"
#include "machine/machine.h"
#include "qt_test_support.h"

namespace tivaloren::qt::testing {

using namespace host;

namespace {

int ThreadCount() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int TopLevelWidgetCount() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return int(QApplication::topLevelWidgets().size());
}

}  // namespace

class EmulationCyclesTest : public QObject {
  Q_OBJECT

 private:
  MainWindow window_;
  QTemporaryDir dir_;
  QString frames_rom_, report_rom_;
  qint64 longest_stop_ns_ = 0;  // Restart or Stop, from the command to its return

  void TimedCommand(int command) {
    QElapsedTimer clock;
    clock.start();
    window_.Execute(command);
    longest_stop_ns_ = std::max(longest_stop_ns_, clock.nsecsElapsed());
  }

  // One cycle: Open, Restart, Stop; each start is seen to run before the next command.
  void Cycle(bool with_report) {
    // The box of the run before closes when the next run starts, so a new one may take its address:
    // a box is the new run's when the old one is gone or is another.
    const auto started = [&](QMessageBox* old) {
      const QPointer<QMessageBox> old_box(old);
      return with_report
                 ? WaitFor([&old_box, old] { return ReportBox() && (!old_box || ReportBox() != old); })
                 : WaitFor([&] { return !ShowsSplash(window_.Screen()); });
    };
    window_.OpenWithoutDialog(with_report ? report_rom_ : frames_rom_);
    QVERIFY(window_.Running());
    QVERIFY(started(nullptr));
    TimedCommand(CommandRestart);
    QVERIFY(window_.Running());
    QVERIFY(started(ReportBox()));
    TimedCommand(CommandStop);
    QVERIFY(!window_.Running());
    QTest::qWait(0);
    QVERIFY(ReportBox() == nullptr);
    QVERIFY(ShowsSplash(window_.Screen()));
  }

 private slots:
  void initTestCase() {
    frames_rom_ = WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever}));
    report_rom_ = WriteRom(dir_, "report.rom", Program({Idle, PollStatusForever}));
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
    QVERIFY(window_.ShowFirstPicture());
  }

  void twoHundredCycles() {
    Cycle(false);
    Cycle(true);
    const int threads = ThreadCount();
    const int widgets = TopLevelWidgetCount();
    QElapsedTimer clock;
    clock.start();
    for (int cycle = 0; cycle < 200; ++cycle) {
      Cycle(cycle % 4 == 3);
      if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("cycle %1").arg(cycle)));
    }
    qInfo("200 open/restart/stop cycles: %lld ms; longest Restart or Stop: %.2f ms", clock.elapsed(),
          longest_stop_ns_ / 1e6);
    QCOMPARE(ThreadCount(), threads);
    QCOMPARE(TopLevelWidgetCount(), widgets);
  }
};

}  // namespace tivaloren::qt::testing

QTEST_MAIN(tivaloren::qt::testing::EmulationCyclesTest)
#include "emulation_cycles_test.moc"
