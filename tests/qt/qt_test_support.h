// ROM programs written for the window tests, and ways to look at what the window shows.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "host/qt/screen_widget.h"

namespace tivaloren::qt::testing {

using Words = std::vector<uint16_t>;

// LI R0,>0487; MOVB R0,@>8C02; SWPB R0; MOVB R0,@>8C02: VR7 = 04, a green backdrop.
const Words GreenBackdrop = {0x0200, 0x0487, 0xD800, 0x8C02, 0x06C0, 0xD800, 0x8C02};
// The same with VR7 = 01, a blue backdrop.
const Words BlueBackdrop = {0x0200, 0x0187, 0xD800, 0x8C02, 0x06C0, 0xD800, 0x8C02};
const Words Idle = {0x0340};
const Words IdleForever = {
    0x0340, 0x10FE};  // IDLE; JMP back: a storm of reports        // reports "IDLE instruction encountered!"
const Words JumpToSelf = {0x10FF};  // JMP $: never reads the status, so one frame per run
// MOVB @>8802,R1; JMP back: reads the status after every frame, so frames keep coming.
const Words PollStatusForever = {0xD060, 0x8802, 0x10FD};

inline Words Program(std::initializer_list<Words> parts) {
  Words words;
  for (const Words& part : parts) words.insert(words.end(), part.begin(), part.end());
  return words;
}

inline const QColor Green(0, 255, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor SplashNavy(0, 0, 128);  // the splash at (5, 5)
inline const QColor SplashYellow(255, 255, 0);

// Big-endian words, as the machine reads them.
inline QString WriteRom(const QTemporaryDir& dir, const QString& name, const Words& words) {
  QByteArray bytes;
  for (uint16_t word : words) bytes.append(char(word >> 8)).append(char(word & 0xFF));
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

inline QImage Shown(ScreenWidget* screen) { return screen->grab().toImage(); }

inline bool ShowsSplash(ScreenWidget* screen) {
  const QImage shown = Shown(screen);
  return shown.pixelColor(5, 5) == SplashNavy && shown.pixelColor(22, 32) == SplashYellow;
}

// The report box on screen: a message box that blocks no window (the about box and warnings do).
inline QMessageBox* ReportBox() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (box && box->isVisible() && box->windowModality() == Qt::NonModal) return box;
  }
  return nullptr;
}

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
  return QTest::qWaitFor(condition, milliseconds);
}

}  // namespace tivaloren::qt::testing
