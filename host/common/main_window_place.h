// Where both desktop programs put their main window's top-left corner on the screen.
#pragma once

namespace tivaloren::host {

inline constexpr int MainWindowLeft = 200;
inline constexpr int MainWindowTop = 120;

}  // namespace tivaloren::host
