// The main window on the offscreen platform: its place, menus, pictures, version box, report
// boxes and the commands as the user reaches them.
#include "host/qt/main_window.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "host/common/emulator_commands.h"
#include "host/qt/about_box.h"
#include "machine/machine.h"
#include "qt_test_support.h"
#include "vdp/renderer.h"

namespace tivaloren::qt::testing {

using namespace host;

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir dir_;

  ScreenWidget* Screen() { return window_->Screen(); }
  QAction* Action(int command) {
    for (QAction* action : window_->findChildren<QAction*>())
      if (action->data().toInt() == command && !action->menu()) return action;
    return nullptr;
  }
  // Runs `answer` on the first modal widget that shows up while `start` runs its own loop.
  static void WhileModal(const std::function<void()>& start, const std::function<void(QWidget*)>& answer) {
    QTimer poll;
    bool answered = false;
    connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget(); modal && !answered) {
        answered = true;
        answer(modal);
      }
    });
    poll.start(5);
    start();
  }

 private slots:
  void init() {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(window_->ShowFirstPicture());
  }
  void cleanup() { window_.reset(); }

  void titlePlaceAndClientArea() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Tivaloren v0.02J"));
    QCOMPARE(window_->pos(), QPoint(200, 120));
    QVERIFY(!window_->windowIcon().isNull());
    QCOMPARE(window_->windowIcon().availableSizes().value(0), QSize(32, 32));
    QCOMPARE(window_->centralWidget(), Screen());
    QVERIFY(Screen()->width() >= 256 && Screen()->height() >= 192);
    QVERIFY(Screen()->testAttribute(Qt::WA_OpaquePaintEvent));
  }

  // The whole menu bar, walked in order: menus, submenus, separators, texts and commands.
  void menuBarLayout() {
    QStringList seen;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        QVERIFY(!action->isCheckable() && action->isEnabled());
        if (action->isSeparator()) {
          seen << "---";
        } else if (action->menu()) {
          seen << "submenu " + action->text();
          walk(action->menu());
          seen << "end";
        } else {
          seen << action->text() + " " + QString::number(action->data().toInt());
        }
      }
    };
    for (QAction* top : window_->menuBar()->actions()) {
      QVERIFY(top->isEnabled());
      seen << "menu " + top->text();
      walk(top->menu());
    }
    const QStringList expected = {
        "menu ファイル(&F)",
        "開く(&O) 1001",
        "再起動(&R) 1000",
        "停止(&S) 40001",
        "---",
        "終了(&X) 1002",
        "menu 設定(&O)",
        "submenu 速度",
        "遅くする(&D) 40003",
        "速くする(&U) 40002",
        "end",
        "---",
        "submenu 画面",
        "通常 40006",
        "2倍 40007",
        "3倍 40008",
        "end",
        "menu ヘルプ(&H)",
        "バージョン情報(&V) 40004",
    };
    QCOMPARE(seen, expected);
  }

  // Speed and screen size items are there and do nothing, idle or running.
  void speedAndScreenItemsChangeNothing() {
    const QSize size = window_->size();
    const int commands[] = {CommandSpeedDown, CommandSpeedUp, CommandScreenNormal, CommandScreenDouble,
                            CommandScreenTriple};
    for (int command : commands) {
      Action(command)->trigger();
      QVERIFY(!window_->Running());
      QVERIFY(ShowsSplash(Screen()));
      QCOMPARE(window_->size(), size);
    }
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({kGreenBackdrop, kPollStatusForever})));
    for (int command : commands) {
      Action(command)->trigger();
      QVERIFY(window_->Running());
      QCOMPARE(window_->size(), size);
    }
  }

  // Idle: the splash at the client origin, 1:1 whatever the size; the rest black.
  void splashWhenIdleUnscaled() {
    const QImage splash(QStringLiteral(":/splash.bmp"));
    window_->resize(420, 330);
    QTRY_COMPARE(Screen()->size().width(), 420);
    const QImage shown = Shown(Screen());
    QCOMPARE(shown.copy(0, 0, 256, 192).convertToFormat(QImage::Format_RGB32),
             splash.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(shown.pixelColor(256, 10), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(10, 192), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(419, 300), QColor(Qt::black));
  }

  // Frame pixel (x, y) is client pixel (x, y), not flipped, widened from 5 to 8 bits.
  void framePixelsLandOneToOne() {
    std::vector<uint16_t> frame(256 * 192, 0);
    frame[0] = 0x7C00;                // red, top left
    frame[255] = 0x001F;              // blue, top right
    frame[191 * 256] = 0x03E0;        // green, bottom left
    frame[191 * 256 + 255] = 0x7FFF;  // white, bottom right
    frame[5 * 256 + 17] = 0x2108;     // grey 8/31 at (17, 5)
    Screen()->ShowFrame(frame.data());
    const QImage shown = Shown(Screen());
    QCOMPARE(shown.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(shown.pixelColor(255, 0), QColor(0, 0, 255));
    QCOMPARE(shown.pixelColor(0, 191), QColor(0, 255, 0));
    QCOMPARE(shown.pixelColor(255, 191), QColor(255, 255, 255));
    QCOMPARE(shown.pixelColor(17, 5), QColor(66, 66, 66));
    QCOMPARE(shown.pixelColor(5, 17), QColor(Qt::black));
  }

  // The picture after the run's one vertical blank is the machine's frame buffer, 1:1.
  void runningMachineFrameReachesTheWindow() {
    window_->OpenWithoutDialog(WriteRom(dir_, "one.rom", Program({kGreenBackdrop, kJumpToSelf})));
    QVERIFY(window_->Running());
    QVERIFY(WaitFor([&] { return !ShowsSplash(Screen()); }));
    // The machine draws no second frame, and the frame's hand-over ordered its writes before this read.
    const QImage machine_frame =
        QImage(reinterpret_cast<const uchar*>(window_->EmulatedMachine().screen.FrameBuffer), 256, 192, 512,
               QImage::Format_RGB555)
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Shown(Screen()).copy(0, 0, 256, 192).convertToFormat(QImage::Format_RGB32), machine_frame);
    QCOMPARE(Shown(Screen()).pixelColor(100, 50), kGreen);
  }

  void activationRedrawsTheSplashOnlyWhileIdle() {
    const std::vector<uint16_t> black(256 * 192, 0);
    Screen()->ShowFrame(black.data());
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(window_.get(), &activation);
    QVERIFY(ShowsSplash(Screen()));

    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({kGreenBackdrop, kPollStatusForever})));
    QVERIFY(WaitFor([&] { return !ShowsSplash(Screen()); }));
    QApplication::sendEvent(window_.get(), &activation);
    QVERIFY(!ShowsSplash(Screen()));
  }

  void aboutBoxTextsAndClosingRules() {
    AboutBox box(window_.get());
    QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(box.findChild<QLabel*>()->text().split('\n').first(),
             QStringLiteral("バージョン情報: Tivaloren v0.01J"));
    auto* ok = box.findChild<QPushButton*>();
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());

    const std::function<void()> closers[] = {
        [&] { QTest::keyClick(&box, Qt::Key_Return); },
        [&] { QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier); }, [&] { ok->click(); },
        [&] { box.close(); },  // what the caption's close button sends
    };
    for (const auto& close : closers) {
      box.show();
      QVERIFY(QTest::qWaitForWindowExposed(&box));
      QTest::keyClick(&box, Qt::Key_Escape);
      QVERIFY2(box.isVisible(), "Escape closed the box");
      close();
      QVERIFY(!box.isVisible());
    }
  }

  // From the menu the box is modal; the machine keeps running meanwhile.
  void aboutFromTheMenuWhileRunning() {
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({kGreenBackdrop, kPollStatusForever})));
    bool was_about = false, escape_kept_it = false, running_meanwhile = false;
    WhileModal([&] { Action(CommandAbout)->trigger(); },
               [&](QWidget* modal) {
                 was_about = qobject_cast<AboutBox*>(modal) != nullptr;
                 running_meanwhile = window_->Running();
                 QTest::keyClick(modal, Qt::Key_Escape);
                 escape_kept_it = modal->isVisible();
                 QTest::keyClick(modal, Qt::Key_Return);
               });
    QVERIFY(was_about);
    QVERIFY(escape_kept_it);
    QVERIFY(running_meanwhile);
    QVERIFY(window_->Running());
  }

  // The thread holds still while a box is open and goes on once the test closes it.
  void reportBoxWaitsForTheUser() {
    window_->OpenWithoutDialog(WriteRom(dir_, "reports.rom", Program({kIdle, kIdle, kPollStatusForever})));
    for (int report = 0; report < 2; ++report) {
      QVERIFY(WaitFor([] { return ReportBox() != nullptr; }));
      QMessageBox* box = ReportBox();
      QCOMPARE(box->windowTitle(), QStringLiteral("Tivaloren v0.02J"));
      QCOMPARE(box->text(), QStringLiteral("IDLE instruction encountered!"));
      QCOMPARE(box->icon(), QMessageBox::Information);
      QCOMPARE(box->windowModality(), Qt::ApplicationModal);
      QCOMPARE(box->parentWidget(), window_.get());
      QTest::qWait(30);
      QVERIFY2(ShowsSplash(Screen()), "a frame came while the report was open");
      QTest::keyClick(box, Qt::Key_Return);
      QVERIFY(WaitFor([box] { return ReportBox() != box; }));
    }
    QVERIFY(WaitFor([&] { return !ShowsSplash(Screen()); }));
    QVERIFY(ReportBox() == nullptr);
  }

  void stopWhileAReportIsOpen() {
    window_->OpenWithoutDialog(WriteRom(dir_, "report.rom", Program({kIdle, kPollStatusForever})));
    QVERIFY(WaitFor([] { return ReportBox() != nullptr; }));
    Action(CommandStop)->trigger();
    QVERIFY(!window_->Running());
    QVERIFY(WaitFor([] { return ReportBox() == nullptr; }));
    QVERIFY(ShowsSplash(Screen()));
  }

  void openThroughTheDialog() {
    const QString rom = WriteRom(dir_, "frames.rom", Program({kGreenBackdrop, kPollStatusForever}));
    WhileModal([&] { Action(CommandOpen)->trigger(); },
               [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!window_->Running());

    bool was_file_dialog = false;
    WhileModal([&] { Action(CommandOpen)->trigger(); },
               [&](QWidget* modal) {
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 was_file_dialog = dialog != nullptr;
                 if (!dialog) return;
                 dialog->selectFile(rom);
                 static_cast<QDialog*>(dialog)->accept();
               });
    QVERIFY(was_file_dialog);
    QVERIFY(window_->Running());
    QVERIFY(WaitFor([&] { return !ShowsSplash(Screen()); }));

    bool dialog_while_running = false;
    WhileModal([&] { Action(CommandOpen)->trigger(); },
               [&](QWidget* modal) {
                 dialog_while_running = true;
                 qobject_cast<QDialog*>(modal)->reject();
               });
    QTest::qWait(20);
    QVERIFY(!dialog_while_running);
  }

  void openUnreadableStaysIdle() {
    window_->OpenWithoutDialog(dir_.filePath("missing.rom"));
    QVERIFY(!window_->Running());
    QVERIFY(ShowsSplash(Screen()));
  }

  void exitStopsThenCloses() {
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({kGreenBackdrop, kPollStatusForever})));
    Action(CommandExit)->trigger();
    QVERIFY(!window_->Running());
    QVERIFY(WaitFor([&] { return !window_->isVisible(); }));
  }
};

}  // namespace tivaloren::qt::testing

QTEST_MAIN(tivaloren::qt::testing::MainWindowTest)
#include "main_window_test.moc"
