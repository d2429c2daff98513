// The main window on the offscreen platform: its place, menus, pictures, version box, report
// boxes and the commands as the user reaches them.
#include "host/qt/main_window.h"

#include <sys/stat.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "host/common/machine_session.h"
#include "host/common/menu_bar.h"
#include "host/qt/about_box.h"
#include "host/qt/debugger/debugger_window.h"
#include "host/qt/translation.h"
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
  QAction* SpeedAction(const char* text) {
    for (QAction* action : window_->findChildren<QAction*>())
      if (action->isCheckable() && action->text() == QString::fromUtf8(text) && action->data().isNull())
        return action;
    return nullptr;
  }
  QString CheckedSpeed() {
    for (const char* text : MainWindow::SpeedTexts)
      if (SpeedAction(text)->isChecked()) return QString::fromUtf8(text);
    return {};
  }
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
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);  // the recent files go to a test folder
    QCoreApplication::setOrganizationName(QStringLiteral("tivaloren-test"));
  }
  void init() {
    QSettings().clear();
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

  // The whole menu bar, walked in order: menus, submenus, separators, texts, commands and marks
  // ([x] checked, [ ] can be checked); the separator before the recent files shows only with files.
  void menuBarLayout() {
    QStringList seen;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        QVERIFY(action->isEnabled() || !action->isVisible());
        if (action->isSeparator()) {
          seen << (action->isVisible() ? "---" : "--- hidden");
        } else if (action->menu()) {
          seen << "submenu " + action->text();
          walk(action->menu());
          seen << "end";
        } else {
          const QString mark = !action->isCheckable() ? "" : action->isChecked() ? " [x]" : " [ ]";
          seen << action->text() + " " + QString::number(action->data().toInt()) + mark;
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
        "--- hidden",
        "menu 設定(&O)",
        "submenu 速度",
        "遅くする(&D) 40003",
        "速くする(&U) 40002",
        "---",
        "1/4倍 0 [ ]",
        "1/2倍 0 [ ]",
        "1倍 0 [x]",
        "2倍 0 [ ]",
        "4倍 0 [ ]",
        "8倍 0 [ ]",
        "無制限 0 [ ]",
        "end",
        "---",
        "submenu 画面",
        "通常 40006 [x]",
        "2倍 40007 [ ]",
        "3倍 40008 [ ]",
        "end",
        "menu デバッグ(&D)",
        "デバッガを開く(&D) 0",
        "---",
        "一時停止(&P) 0",
        "続行(&C) 0",
        "ステップイン(&I) 0",
        "ステップオーバー(&O) 0",
        "ステップアウト(&U) 0",
        "カーソル位置まで実行(&T) 0",
        "1フレーム進む(&F) 0",
        "1ステップ戻る(&B) 0",
        "前のブレークポイントまで戻る(&K) 0",
        "ブレークポイントの切り替え(&G) 0",
        "---",
        "タイムライン(&L) 0 [ ]",
        "menu ヘルプ(&H)",
        "バージョン情報(&V) 40004",
    };
    QCOMPARE(seen, expected);
  }

  // Slower and Faster step through the speeds and stop at either end; each choice is marked, and a
  // running machine goes on.
  void speedItemsStepAndMark() {
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever})));
    struct Step {
      int command;
      int times;
      const char* marked;
    };
    const Step steps[] = {{CommandSpeedUp, 1, "2倍"},     {CommandSpeedUp, 2, "8倍"},
                          {CommandSpeedUp, 1, "無制限"},  {CommandSpeedUp, 1, "無制限"},
                          {CommandSpeedDown, 1, "8倍"},   {CommandSpeedDown, 4, "1/2倍"},
                          {CommandSpeedDown, 3, "1/4倍"}, {CommandSpeedUp, 2, "1倍"}};
    for (const Step& step : steps) {
      for (int i = 0; i < step.times; ++i) Action(step.command)->trigger();
      QCOMPARE(CheckedSpeed(), QString::fromUtf8(step.marked));
      QCOMPARE(QString::fromUtf8(MainWindow::SpeedTexts[window_->SpeedIndex()]), CheckedSpeed());
      QVERIFY(window_->Running());
    }
    SpeedAction("4倍")->trigger();
    QCOMPARE(window_->SpeedIndex(), 4);
    QCOMPARE(CheckedSpeed(), QStringLiteral("4倍"));
  }

  // Each size fits the window to the picture and magnifies with sharp pixels: no blending at the
  // edge between two frame pixels.
  void screenItemsScaleAndFitTheWindow() {
    std::vector<uint16_t> frame(256 * 192, 0);
    frame[0] = 0x7C00;  // red at (0, 0), blue at (1, 0)
    frame[1] = 0x001F;
    const std::pair<int, int> sizes[] = {{CommandScreenTriple, 3},
                                         {CommandScreenDouble, 2},
                                         {CommandScreenNormal, 1},
                                         {CommandScreenTriple, 3}};
    for (const auto& [command, scale] : sizes) {
      Action(command)->trigger();
      QVERIFY(Action(command)->isChecked());
      QTRY_COMPARE(Screen()->size(), QSize(256 * scale, 192 * scale));
      Screen()->ShowFrame(frame.data());
      const QImage shown = Shown(Screen());
      QCOMPARE(shown.pixelColor(scale - 1, scale - 1), QColor(255, 0, 0));
      QCOMPARE(shown.pixelColor(scale, 0), QColor(0, 0, 255));
      QCOMPARE(shown.pixelColor(2 * scale - 1, scale - 1), QColor(0, 0, 255));
      QCOMPARE(shown.pixelColor(2 * scale, 0), QColor(Qt::black));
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
    window_->OpenWithoutDialog(WriteRom(dir_, "one.rom", Program({GreenBackdrop, JumpToSelf})));
    QVERIFY(window_->Running());
    QVERIFY(WaitFor([&] { return !ShowsSplash(Screen()); }));
    // The machine draws no second frame, and the frame's hand-over ordered its writes before this read.
    const QImage machine_frame =
        QImage(reinterpret_cast<const uchar*>(window_->EmulatedMachine().screen.FrameBuffer), 256, 192, 512,
               QImage::Format_RGB555)
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Shown(Screen()).copy(0, 0, 256, 192).convertToFormat(QImage::Format_RGB32), machine_frame);
    QCOMPARE(Shown(Screen()).pixelColor(100, 50), Green);
  }

  void activationRedrawsTheSplashOnlyWhileIdle() {
    const std::vector<uint16_t> black(256 * 192, 0);
    Screen()->ShowFrame(black.data());
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(window_.get(), &activation);
    QVERIFY(ShowsSplash(Screen()));

    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever})));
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
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever})));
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
    window_->OpenWithoutDialog(WriteRom(dir_, "reports.rom", Program({Idle, Idle, PollStatusForever})));
    for (int report = 0; report < 2; ++report) {
      QVERIFY(WaitFor([] { return ReportBox() != nullptr; }));
      QMessageBox* box = ReportBox();
      QCOMPARE(box->windowTitle(), QStringLiteral("Tivaloren v0.02J"));
      QCOMPARE(box->text(), QStringLiteral("IDLE instruction encountered!"));
      QCOMPARE(box->icon(), QMessageBox::Information);
      QCOMPARE(box->windowModality(), Qt::NonModal);
      QCOMPARE(box->parentWidget(), window_.get());
      QTest::qWait(30);
      QVERIFY2(ShowsSplash(Screen()), "a frame came while the report was open");
      QTest::keyClick(box, Qt::Key_Return);
      QVERIFY(WaitFor([box] { return ReportBox() != box; }));
    }
    QVERIFY(WaitFor([&] { return !ShowsSplash(Screen()); }));
    QVERIFY(ReportBox() == nullptr);
  }

  // Holding Backspace rewinds while playing and the run goes on once it is let go; the timeline
  // jumps to any frame kept while the machine is paused.
  void rewindKeyAndTimeline() {
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever})));
    QVERIFY(window_->Running());
    QTest::qWait(500);
    QTest::keyPress(window_.get(), Qt::Key_Backspace);
    QVERIFY(!window_->Running());
    const uint64_t pressed = window_->EmulatedMachine().Position();
    QVERIFY(WaitFor([&] { return window_->EmulatedMachine().Position() < pressed; }));
    QTest::keyRelease(window_.get(), Qt::Key_Backspace);
    QVERIFY(window_->Running());

    window_->Session().Pause();
    auto* timeline = window_->findChild<QSlider*>();
    QVERIFY(timeline != nullptr && timeline->isEnabled());
    QVERIFY(timeline->maximum() > 0);
    timeline->setValue(0);
    QCOMPARE(window_->Session().FrameOnShow(), std::ptrdiff_t{0});
    QCOMPARE(window_->EmulatedMachine().Position(), window_->Session().KeptHistory().Frames().front());
  }

  void stopWhileAReportIsOpen() {
    window_->OpenWithoutDialog(WriteRom(dir_, "report.rom", Program({Idle, PollStatusForever})));
    QVERIFY(WaitFor([] { return ReportBox() != nullptr; }));
    Action(CommandStop)->trigger();
    QVERIFY(!window_->Running());
    QVERIFY(WaitFor([] { return ReportBox() == nullptr; }));
    QVERIFY(ShowsSplash(Screen()));
  }

  void openThroughTheDialog() {
    const QString rom = WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever}));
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

    // While running: cancelling keeps the machine; another file replaces it.
    WhileModal([&] { Action(CommandOpen)->trigger(); },
               [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(window_->Running());
    QCOMPARE(Shown(Screen()).pixelColor(100, 50), Green);
    const QString blue = WriteRom(dir_, "blue.rom", Program({BlueBackdrop, PollStatusForever}));
    WhileModal([&] { Action(CommandOpen)->trigger(); },
               [&](QWidget* modal) {
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 dialog->selectFile(blue);
                 static_cast<QDialog*>(dialog)->accept();
               });
    QVERIFY(window_->Running());
    QVERIFY(WaitFor([&] { return Shown(Screen()).pixelColor(100, 50) == Blue; }));
  }

  // A file that cannot be opened changes nothing, and a box says why.
  void openUnreadableStaysIdleAndSaysWhy() {
    window_->OpenWithoutDialog(dir_.path());
    QVERIFY(!window_->Running());
    QVERIFY(ShowsSplash(Screen()));
    QMessageBox* box = nullptr;
    QVERIFY(WaitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }));
    QVERIFY2(box->text().contains(dir_.path()) && box->text().contains(QStringLiteral("directory")),
             qPrintable(box->text()));
    box->accept();
  }

  // While paused the window keeps the machine's picture, activation or not; a debugger key pressed
  // here opens the debugger window rather than freezing the picture unseen.
  void pausedMachineKeepsItsPictureAndKeysOpenTheDebugger() {
    window_->OpenWithoutDialog(WriteRom(dir_, "green.rom", Program({GreenBackdrop, PollStatusForever})));
    QVERIFY(WaitFor([&] { return Shown(Screen()).pixelColor(100, 50) == Green; }));
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F11);
    QVERIFY(WaitFor([&] { return window_->Session().State() == SessionState::Paused; }));
    QVERIFY(window_->findChild<DebuggerWindow*>() == nullptr);  // a window of its own
    QVERIFY(WaitFor([] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<DebuggerWindow*>(top) && top->isVisible()) return true;
      return false;
    }));
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(window_.get(), &activation);
    QCOMPARE(Shown(Screen()).pixelColor(100, 50), Green);
  }

  // A source that does not assemble lists its errors; the one chosen shows its line.
  void sourceErrorsAreListedWithTheirLines() {
    QFile source(dir_.filePath("broken.asm"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("START LI R1,1\n      FROB R2\n");
    source.close();
    window_->OpenWithoutDialog(source.fileName());
    QVERIFY(!window_->Running());
    QCOMPARE(window_->ErrorList()->count(), 1);
    QVERIFY(window_->ErrorList()->item(0)->text().contains(QStringLiteral("broken.asm:2")));
    QCOMPARE(window_->ErrorSource()->textCursor().selectedText(), QStringLiteral("      FROB R2"));

    // Replaced by a FIFO since: the line cannot be shown, and nothing waits for a writer.
    QVERIFY(QFile::remove(source.fileName()));
    QCOMPARE(::mkfifo(QFile::encodeName(source.fileName()).constData(), 0600), 0);
    window_->ErrorList()->setCurrentRow(-1);
    window_->ErrorList()->setCurrentRow(0);
    QVERIFY(window_->ErrorSource()->toPlainText().contains(QStringLiteral("FIFO")));
  }

  // A dropped file opens as File > Open would; a drag of anything but one local file is refused.
  void droppedRomOpensAndReplacesTheRunningOne() {
    const auto drop = [&](const QList<QUrl>& urls) {
      QMimeData data;
      data.setUrls(urls);
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window_.get(), &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window_.get(), &dropped);
      return true;
    };
    const QString green = WriteRom(dir_, "green.rom", Program({GreenBackdrop, PollStatusForever}));
    const QString blue = WriteRom(dir_, "blue.rom", Program({BlueBackdrop, PollStatusForever}));
    QVERIFY(!drop({QUrl::fromLocalFile(green), QUrl::fromLocalFile(blue)}));
    QVERIFY(!drop({QUrl(QStringLiteral("https://example.invalid/a.rom"))}));
    QVERIFY(!window_->Running());

    QVERIFY(drop({QUrl::fromLocalFile(green)}));
    QVERIFY(window_->Running());
    QVERIFY(WaitFor([&] { return Shown(Screen()).pixelColor(100, 50) == Green; }));
    QVERIFY(drop({QUrl::fromLocalFile(blue)}));
    QVERIFY(WaitFor([&] { return Shown(Screen()).pixelColor(100, 50) == Blue; }));
  }

  // Newest first after a separator, at most eight, kept for the next run; a file that has gone is
  // dropped from the list with a word to the user.
  QStringList RecentTexts() {
    QStringList texts;
    const QList<QAction*> actions = window_->FileMenu()->actions();
    const int exit_at = int(actions.indexOf(Action(CommandExit)));
    for (QAction* action : actions.mid(exit_at + 2)) texts << action->text();
    return texts;
  }
  void recentFilesReopenAndForget() {
    QStringList paths;
    for (int i = 0; i < 10; ++i)
      paths << WriteRom(dir_, QStringLiteral("r%1.rom").arg(i), Program({GreenBackdrop, PollStatusForever}));
    window_->OpenWithoutDialog(paths[0]);
    window_->OpenWithoutDialog(paths[1]);
    window_->OpenWithoutDialog(paths[0]);
    QCOMPARE(RecentTexts(), QStringList({"&1 r0.rom", "&2 r1.rom"}));
    QVERIFY(window_->FileMenu()->actions().at(5)->isSeparator() &&
            window_->FileMenu()->actions().at(5)->isVisible());
    for (const QString& path : paths) window_->OpenWithoutDialog(path);
    QCOMPARE(RecentTexts().size(), 8);
    QCOMPARE(RecentTexts().first(), QStringLiteral("&1 r9.rom"));
    QCOMPARE(RecentTexts().last(), QStringLiteral("&8 r2.rom"));

    window_ = std::make_unique<MainWindow>();  // the next run
    QCOMPARE(RecentTexts().first(), QStringLiteral("&1 r9.rom"));
    window_->FileMenu()->actions().last()->trigger();  // r2.rom
    QVERIFY(window_->Running());
    QCOMPARE(RecentTexts().first(), QStringLiteral("&1 r2.rom"));

    QVERIFY(QFile::remove(paths[9]));
    QString warning;
    WhileModal([&] { window_->FileMenu()->actions().at(7)->trigger(); },  // r9.rom, now second
               [&](QWidget* modal) {
                 warning = qobject_cast<QMessageBox*>(modal)->text();
                 QTest::keyClick(modal, Qt::Key_Return);
               });
    QVERIFY2(warning.contains(paths[9]), qPrintable(warning));
    QVERIFY(!RecentTexts().join(' ').contains(QStringLiteral("r9.rom")));
    QCOMPARE(RecentTexts().size(), 7);
  }

  // Report after report: no box blocks the main window, and Stop, Restart and closing the window
  // still reach the machine.
  void stormOfReportsCanBeStoppedRestartedAndClosed() {
    window_->OpenWithoutDialog(WriteRom(dir_, "storm.rom", IdleForever));
    // A new box may take the old one's address, so the old one is followed until it is gone.
    const auto next_box = [](QMessageBox* old_box) {
      const QPointer<QMessageBox> old(old_box);
      return WaitFor([&] { return old.isNull() && ReportBox() != nullptr; }) ? ReportBox() : nullptr;
    };
    const auto button = [](QMessageBox* box, const char* text) {
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8(text)) return b;
      return static_cast<QAbstractButton*>(nullptr);
    };
    QMessageBox* box = nullptr;
    for (int report = 0; report < 20; ++report) {
      QVERIFY(box = next_box(box));
      QCOMPARE(QApplication::activeModalWidget(), nullptr);  // nothing blocks the main window
      QTest::keyClick(box, Qt::Key_Return);
    }
    QVERIFY(box = next_box(box));
    button(box, "再起動(&R)")->click();
    QVERIFY(box = next_box(box));
    QVERIFY(window_->Running());
    button(box, "停止(&S)")->click();
    QVERIFY(WaitFor([&] { return !window_->Running(); }));
    QVERIFY(WaitFor([] { return ReportBox() == nullptr; }));
    QVERIFY(ShowsSplash(Screen()));

    Action(CommandRestart)->trigger();  // after a stop, Restart starts the program again
    QVERIFY(window_->Running());
    QVERIFY(next_box(nullptr));
    QSignalSpy closed(window_.get(), &MainWindow::closed);
    window_->close();
    QVERIFY(!window_->Running());
    QCOMPARE(closed.count(), 1);
    QVERIFY(WaitFor([] { return ReportBox() == nullptr; }));
  }

  // The toolkit's own texts in Japanese once its translation is loaded.
  void toolkitTextsInJapanese() {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
      QSKIP("Qt's Japanese translation is not installed (qt6-translations-l10n)");
    QVERIFY(InstallQtJapaneseTranslation(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  }

  void exitStopsThenCloses() {
    window_->OpenWithoutDialog(WriteRom(dir_, "frames.rom", Program({GreenBackdrop, PollStatusForever})));
    Action(CommandExit)->trigger();
    QVERIFY(!window_->Running());
    QVERIFY(WaitFor([&] { return !window_->isVisible(); }));
  }
};

}  // namespace tivaloren::qt::testing

QTEST_MAIN(tivaloren::qt::testing::MainWindowTest)
#include "main_window_test.moc"
