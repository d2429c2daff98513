* The ROM behind the saved states beside it: a ball that moves one pixel right each frame, the
* backdrop colour stepping with it, the ball's X sent to eight CRU cells and a frame count kept
* in on-chip RAM past the workspace, so that a state saved from it holds something in every part
* of the machine that changes. moving.rom is this source assembled with the library folder roms/
* on the include path (-I roms).

SIT    EQU  >0000
SAL    EQU  >0300
CT     EQU  >0380
PDT    EQU  >0800
SDT    EQU  >1000
COUNT  EQU  >F020

       AORG >4000
START  LI   R1,REGS
       BL   @VREGS
       LI   R0,SIT
       LI   R1,>2000
       LI   R2,768
       BL   @VFILL
       LI   R0,PDT+(>20*8)
       LI   R1,FONT
       LI   R2,96*8
       BL   @VMBW
       LI   R0,CT+4
       LI   R1,>7000
       LI   R2,12
       BL   @VFILL
       LI   R3,TEXTS
       BL   @VBLOCK
       LI   R0,SDT
       LI   R1,BALL
       LI   R2,32
       BL   @VMBW
       LI   R0,SAL
       LI   R1,SPRITE
       LI   R2,5
       BL   @VMBW
       CLR  R5
       LI   R12,>0100         CRU cells from >80

MAIN   BL   @WAITVB
       INC  @COUNT
       AI   R5,>0100
       LI   R0,SAL+1
       BL   @VWADDR
       MOVB R5,@VDPWD
       LDCR R5,8
       MOV  R5,R0
       ANDI R0,>0F00
       ORI  R0,>0087          backdrop: the low four bits of X
       BL   @VREG
       JMP  MAIN

       COPY 'vdp.asm'

REGS   BYTE >00,>E2,>00,>0E,>01,>06,>02,>01

TEXTS  DATA SIT+(3*32)+2,LINE1N,LINE1
       DATA 0,0
LINE1  TEXT 'Saved and loaded'
LINE1N EQU  $-LINE1

SPRITE BYTE 111,0,0,6
       BYTE >D0

BALL   BYTE >07,>1F,>3F,>7F,>7F,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>7F,>7F,>3F,>1F,>07
       BYTE >E0,>F8,>FC,>FE,>FE,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>FE,>FE,>FC,>F8,>E0

       COPY 'font.asm'
       END
