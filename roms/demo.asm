* Tivaloren demo: the title picture the main job shows.
*
* The name in large letters built from the ROM's own 8x8 font, each tile showing 2x2 font
* pixels; a line of text in the font itself; the 16 colours of the palette, numbered; and
* sprites: 16x16 patterns and 8x8 ones (a 16x16 pattern with only its first quadrant set),
* all magnified to twice their size, one of them shifted 32 pixels left by the early clock so
* that it hangs over the left edge, and two that overlap (the later entry in front).
* The picture is static: after drawing it the program only waits for vertical blanks by
* polling the status port and counts them in FRAMES, so it looks the same at any speed.
*
* VRAM: screen image table >0000, sprite attributes >0300, colours >0380, patterns >0800,
* sprite patterns >1000.
*
* The main job runs it for 60 frames; so does its test.
* RUN: --frames 60
* EXPECT frames = 60
* EXPECT report_count = 0
* EXPECT ram>F020 = 003B  -- vertical blanks seen: the 60th is not read yet
* GOLDEN: the picture must match demo.png beside this file.

SIT    EQU  >0000
SAL    EQU  >0300
CT     EQU  >0380
PDT    EQU  >0800
SDT    EQU  >1000
FRAMES EQU  >F020             vertical blanks seen, just past the workspace at >F000

       AORG >4000
START  LI   R1,REGS
       BL   @VREGS

* Every tile a space (name >20); the font's colour groups white on the backdrop.
       LI   R0,SIT
       LI   R1,>2000
       LI   R2,768
       BL   @VFILL
       LI   R0,PDT+>100       font at pattern >20
       LI   R1,FONT
       LI   R2,512
       BL   @VMBW
       LI   R0,CT
       LI   R1,COLORS
       LI   R2,32
       BL   @VMBW

* Title blocks: patterns >80 + 16 * row + k, where k = 8*TL + 4*TR + 2*BL + BR tells which of
* the tile's four 4x4 quarters are set. One set of 16 per title row, each in its own colour.
       LI   R0,PDT+>400
       BL   @VWADDR
       LI   R3,4
BLKSET CLR  R4
BLKPAT MOV  R4,R5
       SRL  R5,2
       MOVB @HALVES(R5),R6    upper quarters
       MOV  R4,R5
       ANDI R5,3
       MOVB @HALVES(R5),R7    lower quarters
       LI   R8,4
BLKTOP MOVB R6,@VDPWD
       DEC  R8
       JNE  BLKTOP
       LI   R8,4
BLKBOT MOVB R7,@VDPWD
       DEC  R8
       JNE  BLKBOT
       INC  R4
       CI   R4,16
       JNE  BLKPAT
       DEC  R3
       JNE  BLKSET

* Title letters: 3 tiles wide (font columns 0-5) and 4 tiles high, from row 2, column 2.
       LI   R3,NAME
       LI   R9,SIT+(2*32)+2
LETTER MOVB *R3+,R4
       JEQ  SWATCH
       SRL  R4,8
       SLA  R4,3
       AI   R4,FONT-256       glyph of character c at FONT + (c - >20) * 8
       MOV  R9,R1
       LI   R2,>8000          name of block 0 of this row, in the high byte
       LI   R12,4
TROW   MOV  R1,R0
       BL   @VWADDR
       MOVB *R4+,R5           upper font row of this tile row
       ANDI R5,>FF00
       MOVB *R4+,R6           lower font row
       ANDI R6,>FF00
       LI   R7,3
TCOL   MOV  R5,R8
       SRL  R8,14             TL TR
       SLA  R8,2
       MOV  R6,R10
       SRL  R10,14            BL BR
       SOC  R10,R8
       SWPB R8
       A    R2,R8
       MOVB R8,@VDPWD
       SLA  R5,2
       SLA  R6,2
       DEC  R7
       JNE  TCOL
       AI   R1,32
       AI   R2,>1000
       DEC  R12
       JNE  TROW
       AI   R9,3
       JMP  LETTER

* Palette: colour c is a framed 2x2 swatch from patterns 8g to 8g+3 of colour group g = SWGRP(c),
* whose colour byte is c on grey; the number below it.
SWATCH LI   R3,SWGRP
       LI   R9,SIT+(10*32)
SWNEXT MOVB *R3+,R4
       SRL  R4,8
       SLA  R4,6              8 patterns of 8 bytes
       MOV  R4,R0
       AI   R0,PDT
       LI   R1,FRAME
       LI   R2,32
       BL   @VMBW
       SRL  R4,3              first pattern name, 8g
       SWPB R4
       MOV  R9,R0
       BL   @VWADDR
       MOVB R4,@VDPWD         top left
       AI   R4,>0100
       MOVB R4,@VDPWD         top right
       AI   R4,>0100
       MOV  R9,R0
       AI   R0,32
       BL   @VWADDR
       MOVB R4,@VDPWD         bottom left
       AI   R4,>0100
       MOVB R4,@VDPWD         bottom right
       MOV  R9,R0
       AI   R0,64
       BL   @VWADDR
       MOV  R3,R5
       AI   R5,-SWGRP-1
       MOVB @DIGITS(R5),@VDPWD
       INCT R9
       CI   R3,SWGRP+16
       JNE  SWNEXT

* The line of text, row 7.
       LI   R0,SIT+(7*32)+((32-SUBLEN)/2)
       LI   R1,SUB
       LI   R2,SUBLEN
       BL   @VMBW

* Sprites: patterns, then the attribute list ending in >D0.
       LI   R0,SDT
       LI   R1,SPRPAT
       LI   R2,SPRLEN
       BL   @VMBW
       LI   R0,SAL
       LI   R1,SPRITE
       LI   R2,SPRCNT
       BL   @VMBW

* The picture is complete: count vertical blanks for ever.
       CLR  @FRAMES
MAIN   BL   @WAITVB
       INC  @FRAMES
       JMP  MAIN

* VR0 >00; VR1 >E3: 16x16 sprites, magnified (the other bits: 16K, display and interrupt on,
* as a program for the real chip would set them); screen image table >0000; colour table >0380;
* patterns >0800; sprite attributes >0300; sprite patterns >1000; backdrop 0.
REGS   BYTE >00,>E3,>00,>0E,>01,>06,>02,>00

* One colour byte per group of 8 patterns: foreground in the high nibble, background in the low.
COLORS BYTE >0F,>1F,>2F,>3F   swatches 0-3 (groups 0-3)
       BYTE >70,>70,>70,>70   font, white (groups 4-11: patterns >20->5F)
       BYTE >70,>70,>70,>70
       BYTE >4F,>5F,>6F,>7F   swatches 4-7 (groups 12-15)
       BYTE >70,>70,>50,>50   title rows 0-3: white, cyan, cyan, dark cyan
       BYTE >50,>50,>D0,>D0
       BYTE >8F,>9F,>AF,>BF   swatches 8-15 (groups 24-31)
       BYTE >CF,>DF,>EF,>FF

* Colour group of the swatch of each colour code.
SWGRP  BYTE 0,1,2,3,12,13,14,15,24,25,26,27,28,29,30,31
DIGITS TEXT '0123456789ABCDEF'
HALVES BYTE >00,>0F,>F0,>FF   none, right, left, both quarters
NAME   TEXT 'TIVALOREN'
       BYTE 0
SUB    TEXT 'A TMS9900 HOME COMPUTER'
SUBLEN EQU  $-SUB

* A swatch's four tiles: set bits take the swatch colour, clear ones the grey frame.
FRAME  BYTE >00,>7F,>7F,>7F,>7F,>7F,>7F,>7F   top left
       BYTE >00,>FE,>FE,>FE,>FE,>FE,>FE,>FE   top right
       BYTE >7F,>7F,>7F,>7F,>7F,>7F,>7F,>00   bottom left
       BYTE >FE,>FE,>FE,>FE,>FE,>FE,>FE,>00   bottom right

* Sprite attributes: Y (the top row is Y + 1), X, pattern name, early clock (>10) + colour.
SPRITE BYTE 119,16,4,>12      ball, red, early clock: its left edge at -16
       BYTE 111,48,4,>04      ball, green
       BYTE 111,96,8,>06      ring, yellow
       BYTE 127,144,4,>05     ball, cyan, behind
       BYTE 143,160,8,>03     ring, magenta, in front of it
       BYTE 111,208,0,>07     stars: 8x8 patterns, magnified to 16x16
       BYTE 135,232,0,>0E
       BYTE 159,208,0,>0D
       BYTE 159,96,0,>0B
       BYTE >D0
SPRCNT EQU  $-SPRITE

       EVEN
SPRPAT
* STAR, 8x8: the first quadrant of a 16x16 pattern, the other three empty
*   ...##...
*   ...##...
*   ########
*   .######.
*   ..####..
*   .##..##.
*   ##....##
*   ........
       BYTE :00011000,:00011000,:11111111,:01111110
       BYTE :00111100,:01100110,:11000011,:00000000
       BSS  24
* BALL, 16x16: the left half, rows 0-15, then the right half
*   ......####......
*   ....########....
*   ...##########...
*   ..############..
*   .###..#########.
*   .##..##########.
*   ####.###########
*   ################
*   ################
*   ################
*   .##############.
*   .##############.
*   ..############..
*   ...##########...
*   ....########....
*   ......####......
       BYTE :00000011,:00001111,:00011111,:00111111
       BYTE :01110011,:01100111,:11110111,:11111111
       BYTE :11111111,:11111111,:01111111,:01111111
       BYTE :00111111,:00011111,:00001111,:00000011
       BYTE :11000000,:11110000,:11111000,:11111100
       BYTE :11111110,:11111110,:11111111,:11111111
       BYTE :11111111,:11111111,:11111110,:11111110
       BYTE :11111100,:11111000,:11110000,:11000000
* RING, 16x16: the left half, rows 0-15, then the right half
*   .......##.......
*   ......####......
*   .....######.....
*   ....###..###....
*   ...###....###...
*   ..###......###..
*   .###........###.
*   ###..........###
*   ###..........###
*   .###........###.
*   ..###......###..
*   ...###....###...
*   ....###..###....
*   .....######.....
*   ......####......
*   .......##.......
       BYTE :00000001,:00000011,:00000111,:00001110
       BYTE :00011100,:00111000,:01110000,:11100000
       BYTE :11100000,:01110000,:00111000,:00011100
       BYTE :00001110,:00000111,:00000011,:00000001
       BYTE :10000000,:11000000,:11100000,:01110000
       BYTE :00111000,:00011100,:00001110,:00000111
       BYTE :00000111,:00001110,:00011100,:00111000
       BYTE :01110000,:11100000,:11000000,:10000000
SPRLEN EQU  $-SPRPAT

       COPY 'vdp.asm'
       COPY 'font.asm'
       END
