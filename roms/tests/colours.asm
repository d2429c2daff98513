* Colours: the 16 codes of the palette as foreground and as background, and the backdrop.
*
* Column g of the screen shows colour group g. Groups 0-15 have foreground g on background 0,
* groups 16-31 foreground 0 on background g - 16; code 0 in either place shows the backdrop,
* code 9 from VR7 >F9 (its high nibble is not used). Rows 0-11 show pattern 8g: rows 0-3 set,
* 4-7 clear, so foreground above background; rows 12-23 pattern 8g + 1, with only bit 7 set in
* each row: the leftmost pixel in the foreground colour.
* GOLDEN: the picture must match colours.png beside this file.
*
* RUN: --frames 2
* EXPECT vdp.regs = 00, 00, 00, 0E, 01, 06, 00, F9
* EXPECT vram>0300 = D0  -- no sprites
* EXPECT vram>0380 = 00 10 20 30
* EXPECT vram>0390 = 00 01 02 03
* EXPECT vram>0000 = 00 08 10 18
* EXPECT vram>0180 = 01 09 11 19
* EXPECT vram>0800 = FF FF FF FF 00 00 00 00 80 80 80 80 80 80 80 80
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R1,REGS
       BL   @VREGS

* Colour bytes: g * >10 for groups 0-15, g - 16 for groups 16-31.
       LI   R0,>0380
       BL   @VWADDR
       CLR  R1
FGS    MOVB R1,@VDPWD
       AI   R1,>1000
       JNC  FGS
BGS    MOVB R1,@VDPWD
       AI   R1,>0100
       CI   R1,>1000
       JNE  BGS

* Patterns 8g and 8g + 1 of every group.
       LI   R3,32
       LI   R0,>0800
PATS   MOV  R0,R4
       LI   R1,HALF
       LI   R2,16
       BL   @VMBW
       MOV  R4,R0
       AI   R0,64
       DEC  R3
       JNE  PATS

* Screen: rows 0-11 name 8g in column g, rows 12-23 name 8g + 1.
       CLR  R0
       BL   @VWADDR
       LI   R3,24
ROWS   CLR  R1
       CI   R3,12
       JH   COLS
       LI   R1,>0100
COLS   MOVB R1,@VDPWD
       AI   R1,>0800
       CI   R1,>0100
       JEQ  ROWEND
       CI   R1,>0000
       JNE  COLS
ROWEND DEC  R3
       JNE  ROWS
       LI   R0,SAL
       BL   @VWADDR
       LI   R1,>D000          no sprites
       MOVB R1,@VDPWD
       BL   @WAITVB
       B    @FINISH

SAL    EQU  >0300             sprite attributes
REGS   BYTE >00,>00,>00,>0E,>01,>06,>00,>F9
HALF   BYTE >FF,>FF,>FF,>FF,>00,>00,>00,>00
       BYTE >80,>80,>80,>80,>80,>80,>80,>80

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
