* A first program: a blue backdrop, three lines of text in the library font and a ball that
* moves one pixel to the right every frame. docs/tutorial.md goes through it step by step.
*
* Its test runs it for 50 frames and compares the last picture with first_program.png.
* RUN: --frames 50
* EXPECT frames = 50
* EXPECT report_count = 0
* EXPECT ram>F00A = 3100      -- R5: 49 vertical blanks seen, so the ball stands at X 49
* GOLDEN: the picture must match first_program.png beside this file.

* Where the tables lie in VRAM; REGS below sets the registers to match.
SIT    EQU  >0000             screen image table: 768 names, 32 per row
SAL    EQU  >0300             sprite attribute list: 4 bytes per sprite
CT     EQU  >0380             colour table: one byte per group of 8 patterns
PDT    EQU  >0800             pattern table: 8 bytes per pattern
SDT    EQU  >1000             sprite pattern table

       AORG >4000

* Step 1: the VDP registers.
START  LI   R1,REGS
       BL   @VREGS

* Step 2: every tile a space (name >20), the font as patterns >20->7F, and its colour groups
* (4 to 15) white on the backdrop.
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

* Step 3: the text. A character's code is the name of its pattern, so the characters go into
* the screen image table as they are. VBLOCK copies the lines listed at TEXTS.
       LI   R3,TEXTS
       BL   @VBLOCK

* Step 4: the ball: its 16x16 pattern as sprite pattern 0, then the attribute list.
       LI   R0,SDT
       LI   R1,BALL
       LI   R2,32
       BL   @VMBW
       LI   R0,SAL
       LI   R1,SPRITE
       LI   R2,5
       BL   @VMBW

* Step 5: once per frame, move the ball one pixel to the right. R5 holds its X in the high
* byte, where MOVB takes a byte from; after 255 comes 0 again.
       CLR  R5
MAIN   BL   @WAITVB
       AI   R5,>0100
       LI   R0,SAL+1          byte 1 of sprite 0: X
       BL   @VWADDR
       MOVB R5,@VDPWD
       JMP  MAIN

       COPY 'vdp.asm'

* VR0 >00; VR1 >E2: 16x16 sprites (>E0 sets 16K, display and interrupt on, as the real chip
* wants them; this machine reads only bits 0 and 1); screen image table >0000; colour table
* >0380; patterns >0800; sprite attributes >0300; sprite patterns >1000; backdrop colour 1, blue.
REGS   BYTE >00,>E2,>00,>0E,>01,>06,>02,>01

* The lines of text: VRAM address (row, column), length, characters; a length of 0 ends the list.
TEXTS  DATA SIT+(3*32)+2,LINE1N,LINE1
       DATA SIT+(5*32)+2,LINE2N,LINE2
       DATA SIT+(6*32)+2,LINE3N,LINE3
       DATA 0,0
LINE1  TEXT 'Hello from Tivaloren!'
LINE1N EQU  $-LINE1
LINE2  TEXT 'The quick brown fox jumps'
LINE2N EQU  $-LINE2
LINE3  TEXT 'over the lazy dog.'
LINE3N EQU  $-LINE3

* Sprite 0: Y (the top row is Y + 1), X, pattern, colour 6 (yellow); >D0 ends the list.
SPRITE BYTE 111,0,0,6
       BYTE >D0

* The ball, 16x16: the left half top to bottom, then the right half.
BALL   BYTE >07,>1F,>3F,>7F,>7F,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>7F,>7F,>3F,>1F,>07
       BYTE >E0,>F8,>FC,>FE,>FE,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>FE,>FE,>FC,>F8,>E0

       COPY 'font.asm'
       END
