// Resource numbers, shared by the resource script and the program (the menu's commands are in
// host/common/menu_bar.def).
#pragma once

#define IDR_HOST_MENU 102
#define IDD_ABOUT_BOX 104
#define IDB_SPLASH 105
#define IDI_PROGRAM 106

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
