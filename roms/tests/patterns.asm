* Patterns: 256 distinct patterns named from the screen image table, with table bases that are
* not the usual ones.
*
* VR2 >1E puts the screen image table at >3800 (bits above the mask ignored, as for >0E), VR4
* >03 the patterns at >1800 and VR3 >FF the colours at >3FC0. Pattern p has rows 0-3 = p and
* rows 4-7 = NOT p (bit 7 the leftmost pixel); the screen holds the names 0-255 three times over.
* The 32 colour bytes each serve 8 patterns (names 0-7 the first, 8-15 the second, >F8->FF the
* last); those with a colour 0 nibble show the backdrop (green, VR7 >04) there.
* GOLDEN: the picture must match patterns.png beside this file.
*
* RUN: --frames 2
* EXPECT vdp.regs = 00, 00, 1E, FF, 03, 7F, 00, 04
* EXPECT vram>3F80 = D0  -- no sprites
* EXPECT vram>3800 = 00 01 02 03
* EXPECT vram>3AFF = FF
* EXPECT vram>1808 = 01 01 01 01 FE FE FE FE
* EXPECT vram>3FC0 = 00 1F 80 F1
* EXPECT vram>3FDF = E8
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R1,REGS
       BL   @VREGS

       LI   R0,>1800
       BL   @VWADDR
       CLR  R1                pattern number in the high byte
PATTRN LI   R2,4
UPPER  MOVB R1,@VDPWD
       DEC  R2
       JNE  UPPER
       INV  R1
       LI   R2,4
LOWER  MOVB R1,@VDPWD
       DEC  R2
       JNE  LOWER
       INV  R1
       AI   R1,>0100
       JNC  PATTRN            until the number wraps to 0

       LI   R0,>3800
       BL   @VWADDR
       LI   R2,768
NAMES  MOVB R1,@VDPWD
       AI   R1,>0100
       DEC  R2
       JNE  NAMES

       LI   R0,>3FC0
       LI   R1,COLORS
       LI   R2,32
       BL   @VMBW
       LI   R0,SAL
       BL   @VWADDR
       LI   R1,>D000          no sprites
       MOVB R1,@VDPWD
       BL   @WAITVB
       B    @FINISH

SAL    EQU  >3F80             sprite attributes (VR5 >7F)
REGS   BYTE >00,>00,>1E,>FF,>03,>7F,>00,>04
* Foreground in the high nibble, background in the low; 0 shows the backdrop.
COLORS BYTE >00,>1F,>80,>F1,>23,>45,>67,>89
       BYTE >AB,>CD,>EF,>10,>32,>54,>76,>98
       BYTE >BA,>DC,>FE,>0F,>0E,>E0,>47,>74
       BYTE >1A,>A1,>5C,>C5,>36,>63,>8E,>E8

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
