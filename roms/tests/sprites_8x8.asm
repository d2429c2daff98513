* Sprites, 8x8 and not magnified (VR1 = >00), over a grid of patterns.
*
* What the picture shows, entry by entry (the top row is Y + 1, and Y = >FF gives row 0):
*  0  Y >FF: an F at row 0, column 0          1  Y >00: an F at row 1, column 16
*  2  Y >BE: row 191, only its first row      3  Y >BF, 4  Y >C8: not drawn (top row >= 192)
*  5  Y >4F, X >10: top-left pixel at row 80, column 16
*  6  colour 0: not drawn, and the entries after it still are
*  7  early clock (>1F) with X >20: at column 0; 8  attribute >8F: colour 15, not shifted
*  9  early clock with X >1C: only its right 4 columns, at the left edge
* 10  X 252: only its left 4 columns, at the right edge
* 11, 12  a red block behind a cyan frame (the later entry in front; the frame's inside is clear)
* 13  an F at row 144; 14 is >D0, so entry 15 (a white block at row 144) is not drawn
* GOLDEN: the picture must match sprites_8x8.png beside this file.
*
* RUN: --frames 2
* EXPECT vdp.regs = 00, 00, 00, 0E, 01, 06, 02, 01
* EXPECT vram>0300 = FF 00 02 07  00 10 02 07  BE 20 00 06
* EXPECT vram>0338 = D0
* EXPECT frames = 2
* EXPECT ram>F09E = 600D  -- ran to its end

       COPY 'lib/sprite_scene.asm'

REGS   BYTE >00,>00,>00,>0E,>01,>06,>02,>01
SPRBLK DATA >1000,24,SPRP8
       DATA >0300,SPREND-SPRITE,SPRITE
       DATA 0,0

* Y, X, pattern, early clock + colour.
SPRITE BYTE >FF,0,2,>07
       BYTE >00,16,2,>07
       BYTE >BE,32,0,>06
       BYTE >BF,48,0,>06
       BYTE >C8,64,0,>06
       BYTE >4F,>10,2,>03
       BYTE >4F,40,0,>00
       BYTE >4F,>20,2,>1F
       BYTE >4F,200,2,>8F
       BYTE >5F,>1C,0,>12
       BYTE >5F,252,0,>04
       BYTE >6F,100,0,>02
       BYTE >72,103,1,>05
       BYTE >8F,120,2,>04
       BYTE >D0,0,0,0
       BYTE >8F,140,0,>07
SPREND

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
