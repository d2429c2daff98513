// Resource and command numbers, shared by the resource script and the program.
#pragma once

#define IDR_HOST_MENU 102
#define IDD_ABOUT_BOX 104
#define IDB_SPLASH 105
#define IDI_PROGRAM 106

#define IDM_RESTART 1000
#define IDM_OPEN 1001
#define IDM_EXIT 1002
#define IDM_STOP 40001
#define IDM_SPEED_UP 40002
#define IDM_SPEED_DOWN 40003
#define IDM_ABOUT 40004
#define IDM_SCREEN_NORMAL 40006
#define IDM_SCREEN_DOUBLE 40007
#define IDM_SCREEN_TRIPLE 40008

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
