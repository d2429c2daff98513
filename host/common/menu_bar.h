// The menu bar of both desktop programs as data: the command numbers and the entries in order, made
// from menu_bar.def (which the Windows resource script reads as well).
#pragma once

namespace tivaloren::host {

enum Command : int {
#define MENU_POPUP(text)
#define MENU_END()
#define MENU_SEPARATOR()
#define MENU_ITEM(name, number, text) Command##name = (number),
#include "host/common/menu_bar.def"
#undef MENU_ITEM
};

enum class MenuEntryKind { Popup, End, Item, Separator };

struct MenuEntry {
  MenuEntryKind kind;
  const char* text = nullptr;  // UTF-8; null for End and Separator
  int command = 0;             // Item only
};

inline constexpr MenuEntry MenuBar[] = {
#undef MENU_POPUP
#undef MENU_END
#undef MENU_SEPARATOR
#define MENU_POPUP(text) {MenuEntryKind::Popup, text},
#define MENU_END() {MenuEntryKind::End},
#define MENU_SEPARATOR() {MenuEntryKind::Separator},
#define MENU_ITEM(name, number, text) {MenuEntryKind::Item, text, number},
#include "host/common/menu_bar.def"
#undef MENU_POPUP
#undef MENU_END
#undef MENU_SEPARATOR
#undef MENU_ITEM
};

// 1, 2 or 3 for the Screen items; 0 for every other command.
constexpr int ScreenScaleOf(int command) {
  switch (command) {
    case CommandScreenNormal:
      return 1;
    case CommandScreenDouble:
      return 2;
    case CommandScreenTriple:
      return 3;
    default:
      return 0;
  }
}

}  // namespace tivaloren::host
