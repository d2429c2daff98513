// The debugger window on the offscreen platform: its menu, the run commands by their keys, edits
// while paused, pausing a storm of reports, and the VDP viewers' pictures against golden ones.
#include "host/qt/debugger/debugger_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <memory>

#include "host/qt/debugger/disassembly_view.h"
#include "host/qt/debugger/memory_view.h"
#include "host/qt/debugger/point_list_view.h"
#include "host/qt/debugger/register_view.h"
#include "host/qt/debugger/vdp_table_images.h"
#include "host/qt/debugger/vdp_view.h"
#include "host/qt/main_window.h"
#include "qt_test_support.h"

namespace tivaloren::qt::testing {

namespace {

// Names at 0000, colours at 0380, patterns at 0800, sprite attributes at 0300, sprite patterns at
// 1000; 16x16 sprites, a dark blue backdrop. Pattern 1 is a checkerboard, pattern 2 a diagonal;
// the names draw a frame of 1 with a diagonal of 2; two sprites, then the end of the list. The
// first sprite's fourth byte has bit 7 set, the second's bit 4, the early clock.
VdpChip TableFixture() {
  VdpChip vdp{};
  const uint8_t registers[8] = {0x00, 0xE2, 0x00, 0x0E, 0x01, 0x06, 0x02, 0x04};
  std::copy(std::begin(registers), std::end(registers), vdp.VR);
  for (int row = 0; row < 8; ++row) {
    vdp.VRAM[0x0800 + 8 + row] = row % 2 ? 0x55 : 0xAA;
    vdp.VRAM[0x0800 + 16 + row] = 0x80 >> row;
  }
  vdp.VRAM[0x0380] = 0xF4;  // patterns 0-7: white on dark blue
  vdp.VRAM[0x0381] = 0x6A;  // patterns 8-15: red on yellow
  for (int tile = 0; tile < 32 * 24; ++tile) {
    const int x = tile % 32, y = tile / 32;
    vdp.VRAM[tile] = x == 0 || y == 0 || x == 31 || y == 23 ? 1 : x == y ? 2 : 0;
  }
  const uint8_t sprites[] = {40, 60, 4, 0x88, 100, 120, 8, 0x1F, 0xD0};
  std::copy(std::begin(sprites), std::end(sprites), vdp.VRAM + 0x0300);
  for (int n = 0; n < 32; ++n) vdp.VRAM[0x1000 + 4 * 8 + n] = n % 3 ? 0xFF : 0x81;  // patterns 4-7
  for (int n = 0; n < 32; ++n) vdp.VRAM[0x1000 + 8 * 8 + n] = static_cast<uint8_t>(0x01 << (n % 8));
  return vdp;
}

QImage Golden(const char* name) {
  return QImage(QStringLiteral(TIVALOREN_QT_GOLDEN_DIR "/") + QString::fromLatin1(name))
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class DebuggerWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> window_;
  QTemporaryDir dir_;

  DebuggerWindow* OpenDebugger() {
    DebuggerWindow* debugger = window_->OpenDebugger();
    debugger->activateWindow();
    if (!QTest::qWaitForWindowActive(debugger)) return nullptr;
    return debugger;
  }
  // A run command by its key; true once it has paused again.
  static bool Press(DebuggerWindow* debugger, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(debugger, Qt::Key(key), modifiers);
    return WaitFor([debugger] { return !debugger->Busy(); });
  }
  // Paused with PC at the ROM's start, its program the green backdrop and the status poll.
  DebuggerWindow* PausedAtStart() {
    window_->OpenWithoutDialog(
        WriteRom(dir_, QStringLiteral("green.rom"), Program({GreenBackdrop, PollStatusForever})));
    DebuggerWindow* debugger = OpenDebugger();
    if (debugger == nullptr || !Press(debugger, Qt::Key_Pause)) return nullptr;
    debugger->Registers()->item(RegisterView::PcRow, 0)->setText(QStringLiteral("4000"));
    return debugger;
  }
  QString RegisterText(DebuggerWindow* debugger, int row) {
    return debugger->Registers()->item(row, 0)->text();
  }

 private slots:
  void init() {
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // デバッグ sits between 設定 and ヘルプ and holds the window and the run commands.
  void debugMenuComesAfterSettings() {
    QStringList titles;
    for (QAction* action : window_->menuBar()->actions()) titles << action->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("設定(&O)"),
                                  QStringLiteral("デバッグ(&D)"), QStringLiteral("ヘルプ(&H)")}));
    QStringList items;
    for (QAction* action : window_->DebugMenu()->actions())
      if (!action->isSeparator()) items << action->text() + QLatin1Char('=') + action->shortcut().toString();
    QCOMPARE(items,
             (QStringList{
                 QStringLiteral("デバッガを開く(&D)=Ctrl+D"), QStringLiteral("一時停止(&P)=Pause"),
                 QStringLiteral("続行(&C)=F5"), QStringLiteral("ステップイン(&I)=F11"),
                 QStringLiteral("ステップオーバー(&O)=F10"), QStringLiteral("ステップアウト(&U)=Shift+F11"),
                 QStringLiteral("カーソル位置まで実行(&T)=Ctrl+F10"), QStringLiteral("1フレーム進む(&F)=F6"),
                 QStringLiteral("1ステップ戻る(&B)=Shift+F10"),
                 QStringLiteral("前のブレークポイントまで戻る(&K)=Shift+F5"),
                 QStringLiteral("ブレークポイントの切り替え(&G)=F9"), QStringLiteral("タイムライン(&L)=")}));
  }

  // Paused by its key, PC typed over, then the four instructions that write VR7 stepped by
  // F11. F5 runs on without a reset (the WP typed in survives), and the machine's frames follow.
  void pauseEditAndStepByKeys() {
    const QString rom =
        WriteRom(dir_, QStringLiteral("green.rom"), Program({GreenBackdrop, PollStatusForever}));
    window_->OpenWithoutDialog(rom);
    QVERIFY(window_->Running());
    DebuggerWindow* debugger = OpenDebugger();
    QVERIFY(debugger != nullptr);
    QVERIFY(Press(debugger, Qt::Key_Pause));
    QVERIFY(!window_->Running());
    QCOMPARE(debugger->State()->text(), QStringLiteral("一時停止中"));

    debugger->Registers()->item(16, 0)->setText(QStringLiteral("4000"));
    debugger->Registers()->item(0, 0)->setText(QStringLiteral("0000"));
    QCOMPARE(window_->EmulatedMachine().cpu.PC, uint16_t{0x4000});
    QVERIFY(debugger->Disassembly()->currentItem()->text().contains(QStringLiteral("4000  LI   R0,>0487")));

    QVERIFY(Press(debugger, Qt::Key_F11));
    QCOMPARE(RegisterText(debugger, 16), QStringLiteral("4004"));
    QCOMPARE(RegisterText(debugger, 0), QStringLiteral("0487"));
    QVERIFY(Press(debugger, Qt::Key_F11));
    QCOMPARE(RegisterText(debugger, 16), QStringLiteral("4008"));
    QVERIFY(Press(debugger, Qt::Key_F11));
    QVERIFY(Press(debugger, Qt::Key_F11));
    QCOMPARE(RegisterText(debugger, 16), QStringLiteral("400E"));
    QCOMPARE(window_->EmulatedMachine().cpu.bus.Vdp.VR[7], uint8_t{0x04});

    debugger->Registers()->item(17, 0)->setText(QStringLiteral("F020"));
    QTest::keyClick(debugger, Qt::Key_F5);
    QVERIFY(debugger->Busy());
    QCOMPARE(debugger->State()->text(), QStringLiteral("実行中"));
    QVERIFY(WaitFor([&] { return Shown(window_->Screen()).pixelColor(10, 10) == Green; }));
    QVERIFY(Press(debugger, Qt::Key_Pause));
    QCOMPARE(RegisterText(debugger, 17), QStringLiteral("F020"));
  }

  // Bad hex is put back; a byte written through the memory view lands in the machine, and one
  // written in its VRAM page lands in VRAM.
  void editsWhilePaused() {
    DebuggerWindow* debugger = PausedAtStart();
    QVERIFY(debugger != nullptr);
    debugger->Registers()->item(3, 0)->setText(QStringLiteral("0000"));
    debugger->Registers()->item(3, 0)->setText(QStringLiteral("12G4"));
    QCOMPARE(RegisterText(debugger, 3), QStringLiteral("0000"));
    MemoryView* memory = debugger->Memory();
    memory->AddressField()->setText(QStringLiteral(">F010"));
    memory->ValueField()->setText(QStringLiteral("A5"));
    memory->WriteButton()->click();
    QCOMPARE(window_->EmulatedMachine().PeekByte(0xF010), uint8_t{0xA5});
    QVERIFY(memory->Dump().contains(QStringLiteral("F010  A5 ")));
    memory->ValueField()->setText(QStringLiteral("100"));
    memory->WriteButton()->click();
    QCOMPARE(window_->EmulatedMachine().PeekByte(0xF010), uint8_t{0xA5});
    memory->ShowSpace(MemoryView::Vram);
    memory->AddressField()->setText(QStringLiteral("3FFF"));
    memory->ValueField()->setText(QStringLiteral("5A"));
    memory->WriteButton()->click();
    QCOMPARE(window_->EmulatedMachine().cpu.bus.Vdp.VRAM[0x3FFF], uint8_t{0x5A});
    memory->AddressField()->setText(QStringLiteral("4000"));  // past VRAM's end
    memory->WriteButton()->click();
    QCOMPARE(window_->EmulatedMachine().cpu.bus.Vdp.VRAM[0x0000], uint8_t{0x00});
  }

  // A source opened directly: operands named by its labels, Go to by label, points typed as
  // expressions (a bad one says why), the list scrolling on past its ends, and the registers a step
  // changed marked.
  void namedOperandsGoToAndLabelEntry() {
    QFile source(dir_.filePath(QStringLiteral("named.asm")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(
        "VDPWA  EQU >8C02\n"
        "START  LI R0,>0487\n"
        "       BL @SUB\n"
        "LOOP   MOVB @>8802,R1\n"
        "       JEQ LOOP\n"
        "       JMP LOOP\n"
        "SUB    MOVB R0,@VDPWA\n"
        "       SWPB R0\n"
        "       MOVB R0,@VDPWA\n"
        "       RT\n");
    source.close();
    window_->OpenWithoutDialog(source.fileName());
    DebuggerWindow* debugger = OpenDebugger();
    QVERIFY(debugger != nullptr);
    QVERIFY(Press(debugger, Qt::Key_Pause));
    debugger->Registers()->item(RegisterView::PcRow, 0)->setText(QStringLiteral("4000"));
    DisassemblyView* lines = debugger->Disassembly();
    QStringList texts;
    for (int row = 0; row < 16; ++row) texts << lines->item(row)->text();
    const QString all = texts.join(QLatin1Char('\n'));
    for (const char* expected : {"BL   @SUB", "JEQ  LOOP", "JMP  LOOP", "MOVB R0,@VDPWA", "MOVB @>8802,R1"})
      QVERIFY2(all.contains(QString::fromLatin1(expected)),
               qPrintable(expected + QStringLiteral(" in\n") + all));

    debugger->GoToField()->setText(QStringLiteral("sub"));
    QTest::keyClick(debugger->GoToField(), Qt::Key_Return);
    QCOMPARE(lines->SelectedAddress(), 0x4010);
    QVERIFY(lines->currentItem()->text().contains(QStringLiteral("MOVB R0,@VDPWA")));
    debugger->GoToField()->setText(QStringLiteral("NOWHERE"));
    QTest::keyClick(debugger->GoToField(), Qt::Key_Return);
    QCOMPARE(lines->SelectedAddress(), 0x4010);
    QVERIFY(!debugger->GoToProblem()->isHidden());
    QVERIFY(debugger->GoToProblem()->text().contains(QStringLiteral("NOWHERE")));

    // Past the last line the list goes on; before the first it goes back.
    lines->GoTo(0x4000);
    lines->setCurrentRow(lines->count() - 1);
    const int last = lines->SelectedAddress();
    QTest::keyClick(lines, Qt::Key_Down);
    QCOMPARE(lines->Top(), uint16_t{0x4040});
    QCOMPARE(lines->SelectedAddress(), last);
    lines->setCurrentRow(0);
    QTest::keyClick(lines, Qt::Key_Up);
    QCOMPARE(lines->Top(), uint16_t{0x4000});

    PointListView* points = debugger->Points();
    points->AddressField()->setText(QStringLiteral("LOOP+"));
    points->AddButton()->click();
    QVERIFY(debugger->Session().Points().empty());
    QVERIFY(points->Problem()->text().contains(QStringLiteral("expected")));
    points->AddressField()->setText(QStringLiteral("LOOP+4"));
    points->AddButton()->click();
    QCOMPARE(debugger->Session().Points().size(), size_t{1});
    QCOMPARE(debugger->Session().Points()[0].address, uint16_t{0x400C});
    QVERIFY(points->Problem()->text().isEmpty());

    QVERIFY(Press(debugger, Qt::Key_F11));  // LI R0: R0 and PC change
    QVERIFY(debugger->Registers()->Changed(0));
    QVERIFY(debugger->Registers()->Changed(RegisterView::PcRow));
    QVERIFY(!debugger->Registers()->Changed(1));
  }

  // The labels of the symbol file beside the ROM, with where they are defined.
  void labelsFromTheSymbolFile() {
    const QString rom =
        WriteRom(dir_, QStringLiteral("labels.rom"), Program({GreenBackdrop, PollStatusForever}));
    QFile symbols(dir_.filePath(QStringLiteral("labels.sym")));
    QVERIFY(symbols.open(QIODevice::WriteOnly));
    symbols.write("START >4000 labels.asm:3\nPOLL >400E labels.asm:9\n");
    symbols.close();
    window_->OpenWithoutDialog(rom);
    DebuggerWindow* debugger = OpenDebugger();
    QVERIFY(debugger != nullptr);
    QVERIFY(Press(debugger, Qt::Key_Pause));
    debugger->Registers()->item(16, 0)->setText(QStringLiteral("4000"));
    QStringList lines;
    for (int row = 0; row < 8; ++row) lines << debugger->Disassembly()->item(row)->text();
    QCOMPARE(lines.at(0), QStringLiteral("START:  ; labels.asm:3"));
    QVERIFY(lines.contains(QStringLiteral("POLL:  ; labels.asm:9")));
    QCOMPARE(lines.indexOf(QStringLiteral("POLL:  ; labels.asm:9")) + 1,
             lines.indexOf(QStringLiteral("   400E  MOVB @>8802,R1")));
  }

  // F9 at the chosen line, F5 stops there; Shift+F10 goes one instruction back; F9 again takes the
  // breakpoint away and F5 runs on.
  void breakpointByKeysAndAStepBack() {
    DebuggerWindow* debugger = PausedAtStart();
    QVERIFY(debugger != nullptr);
    DisassemblyView* lines = debugger->Disassembly();
    lines->setCurrentRow(2);  // 4008 MOVB R0,@>8C02
    QCOMPARE(lines->SelectedAddress(), 0x4008);
    QTest::keyClick(debugger, Qt::Key_F9);
    QVERIFY(lines->item(2)->text().startsWith(QStringLiteral("*  4008")));
    QVERIFY(Press(debugger, Qt::Key_F5));
    QCOMPARE(RegisterText(debugger, RegisterView::PcRow), QStringLiteral("4008"));
    QVERIFY(Press(debugger, Qt::Key_F10, Qt::ShiftModifier));
    QCOMPARE(RegisterText(debugger, RegisterView::PcRow), QStringLiteral("4004"));
    QCOMPARE(debugger->Session().Points().size(), size_t{1});
    for (int row = 0; row < lines->count(); ++row)
      if (lines->item(row)->data(Qt::UserRole).toInt() == 0x4004) lines->setCurrentRow(row);  // PC's line
    QTest::keyClick(debugger, Qt::Key_F9);
    QCOMPARE(debugger->Session().Points().size(), size_t{2});
    debugger->Points()->Table()->selectRow(0);
    debugger->Points()->DeleteButton()->click();
    debugger->Points()->Table()->selectRow(0);
    debugger->Points()->DeleteButton()->click();
    QVERIFY(debugger->Session().Points().empty());
  }

  // A watch added in the list (VDP register 7) pauses after the write that set the backdrop; a
  // disabled one does not.
  void watchFromTheList() {
    DebuggerWindow* debugger = PausedAtStart();
    QVERIFY(debugger != nullptr);
    PointListView* points = debugger->Points();
    points->KindField()->setCurrentText(PointListView::KindText(WatchKind::VdpRegisterWrite));
    points->AddressField()->setText(QStringLiteral("7"));
    points->AddButton()->click();
    QCOMPARE(points->Table()->rowCount(), 1);
    QVERIFY(Press(debugger, Qt::Key_F5));
    QCOMPARE(RegisterText(debugger, RegisterView::PcRow), QStringLiteral("400E"));
    QCOMPARE(window_->EmulatedMachine().cpu.bus.Vdp.VR[7], uint8_t{0x04});
    points->Table()->item(0, 0)->setCheckState(Qt::Unchecked);
    QVERIFY(!debugger->Session().Points().front().enabled);
    debugger->Registers()->item(RegisterView::PcRow, 0)->setText(QStringLiteral("4000"));
    QTest::keyClick(debugger, Qt::Key_F5);
    QTest::qWait(200);
    QVERIFY(debugger->Busy());  // nothing stops it
    QVERIFY(Press(debugger, Qt::Key_Pause));
  }

  // A range, a value and a register condition typed in the list reach the debugger: the backdrop
  // write (04 to VDP register 7, with R0 = 8704) matches all three; a value it never writes pauses
  // nothing.
  void rangeValueAndConditionFromTheList() {
    DebuggerWindow* debugger = PausedAtStart();
    QVERIFY(debugger != nullptr);
    PointListView* points = debugger->Points();
    points->KindField()->setCurrentText(PointListView::KindText(WatchKind::VdpRegisterWrite));
    points->AddressField()->setText(QStringLiteral("0..7"));
    points->ValueField()->setText(QStringLiteral("05"));
    points->AddButton()->click();
    QCOMPARE(points->Table()->item(0, 1)->text(), QStringLiteral("0000-0007"));
    QCOMPARE(points->Table()->item(0, 2)->text(), QStringLiteral("= 0005"));
    QTest::keyClick(debugger, Qt::Key_F5);
    QTest::qWait(200);
    QVERIFY(debugger->Busy());
    QVERIFY(Press(debugger, Qt::Key_Pause));
    points->Table()->setCurrentCell(0, 0);
    points->DeleteButton()->click();
    points->ValueField()->setText(QStringLiteral("04"));
    points->ConditionField()->setText(QStringLiteral("R0=8704"));
    points->AddButton()->click();
    QVERIFY2(points->Problem()->text().isEmpty(), qPrintable(points->Problem()->text()));
    QCOMPARE(debugger->Session().Points().size(), size_t{1});
    debugger->Registers()->item(RegisterView::PcRow, 0)->setText(QStringLiteral("4000"));
    QVERIFY(Press(debugger, Qt::Key_F5));
    QCOMPARE(RegisterText(debugger, RegisterView::PcRow), QStringLiteral("400E"));
  }

  // On an 800x600 screen: every command on the toolbar in view, and the VDP page does not make the
  // window grow.
  void fitsAnEightHundredBySixHundredScreen() {
    DebuggerWindow* debugger = PausedAtStart();
    QVERIFY(debugger != nullptr);
    auto* toolbar = debugger->findChild<QToolBar*>();
    QVERIFY(toolbar != nullptr);
    for (QAction* action : debugger->RunActions()) {
      QWidget* button = toolbar->widgetForAction(action);
      QVERIFY2(button != nullptr && button->isVisible() && toolbar->rect().contains(button->geometry()),
               qPrintable(action->text()));
    }
    for (QWidget* page :
         {static_cast<QWidget*>(debugger->Vdp()), static_cast<QWidget*>(debugger->Memory())}) {
      debugger->Pages()->setCurrentWidget(page);
      QApplication::processEvents();
      QVERIFY(debugger->width() <= 800 && debugger->height() <= 560);
      QVERIFY2(debugger->minimumSizeHint().width() <= 800 && debugger->minimumSizeHint().height() <= 560,
               qPrintable(QStringLiteral("%1x%2")
                              .arg(debugger->minimumSizeHint().width())
                              .arg(debugger->minimumSizeHint().height())));
    }
  }

  // While IDLE reports again and again, the debugger's pause stops the machine and the box goes.
  void pauseDuringAStormOfReports() {
    window_->OpenWithoutDialog(WriteRom(dir_, QStringLiteral("storm.rom"), IdleForever));
    QVERIFY(WaitFor([] { return ReportBox() != nullptr; }));
    DebuggerWindow* debugger = window_->OpenDebugger();
    debugger->Action(DebuggerWindow::Pause)->trigger();
    QVERIFY(!window_->Running());
    QVERIFY(WaitFor([] { return ReportBox() == nullptr; }));
    QCOMPARE(debugger->State()->text(), QStringLiteral("一時停止中"));
  }

  // On the VDP page the viewers follow the running machine: its program sets a green backdrop.
  void viewersFollowTheRunningMachine() {
    DebuggerWindow* debugger = OpenDebugger();
    QVERIFY(debugger != nullptr);
    debugger->Pages()->setCurrentWidget(debugger->Vdp());
    window_->OpenWithoutDialog(
        WriteRom(dir_, QStringLiteral("green.rom"), Program({GreenBackdrop, PollStatusForever})));
    QVERIFY(
        WaitFor([debugger] { return debugger->Vdp()->Picture(VdpView::Names).pixelColor(0, 0) == Green; }));
    QVERIFY(window_->Running());
  }

  // Each viewer's export is its golden picture; the sprites are listed as the table has them.
  void viewersExportTheirGoldenPictures_data() {
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("golden");
    QTest::newRow("patterns") << int(VdpView::Patterns) << QStringLiteral("pattern_table.png");
    QTest::newRow("names") << int(VdpView::Names) << QStringLiteral("name_table.png");
    QTest::newRow("colours") << int(VdpView::Colours) << QStringLiteral("colour_table.png");
    QTest::newRow("sprites") << int(VdpView::Sprites) << QStringLiteral("sprite_table.png");
  }
  void viewersExportTheirGoldenPictures() {
    QFETCH(int, viewer);
    QFETCH(QString, golden);
    VdpView view;
    view.Show(TableFixture());
    const QString path = dir_.filePath(golden);
    QVERIFY(view.ExportPng(VdpView::Viewer(viewer), path));
    const QImage expected = Golden(golden.toLatin1().constData());
    QVERIFY(!expected.isNull());
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), expected);
  }
  void spritesAreListedUpToTheEnd() {
    VdpView view;
    view.Show(TableFixture());
    QTableWidget* table = view.SpriteTable();
    QCOMPARE(table->rowCount(), 2);
    const auto row = [table](int n) {
      QStringList cells;
      for (int column = 0; column < table->columnCount(); ++column) cells << table->item(n, column)->text();
      return cells;
    };
    QCOMPARE(row(0), (QStringList{"40", "60", "04", "8", QString()}));              // bit 7 is no early clock
    QCOMPARE(row(1), (QStringList{"100", "88", "08", "15", QStringLiteral("○")}));  // bit 4: X - 32
  }
};

}  // namespace tivaloren::qt::testing

QTEST_MAIN(tivaloren::qt::testing::DebuggerWindowTest)
#include "debugger_window_test.moc"
