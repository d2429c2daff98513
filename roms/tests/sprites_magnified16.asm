* Sprites, 16x16 and magnified (VR1 = >03): 32x32 on screen.
*
* The four quarters (block, frame, diagonal, F) of pattern 4 and a solid block, doubled; one
* with the early clock (X >10: its left edge at -16); one in the bottom right corner, cut by both
* edges; a white sprite in front of a red block.
* GOLDEN: the picture must match sprites_magnified16.png beside this file.
*
* RUN: --frames 2
* EXPECT vdp.regs = 00, 03, 00, 0E, 01, 06, 02, 01
* EXPECT vram>0310 = AF E8 04 05
* EXPECT frames = 2
* EXPECT ram>F09E = 600D  -- ran to its end

       COPY 'lib/sprite_scene.asm'

REGS   BYTE >00,>03,>00,>0E,>01,>06,>02,>01
SPRBLK DATA >1000,64,SPRP16
       DATA >0300,SPREND-SPRITE,SPRITE
       DATA 0,0

* Y, X, pattern, early clock + colour.
SPRITE
       BYTE >0F,16,>04,>07
       BYTE >0F,72,>00,>03
       BYTE >0F,128,>04,>0B
       BYTE >4F,16,>04,>16
       BYTE >AF,232,>04,>05
       BYTE >5F,120,>00,>02
       BYTE >67,136,>04,>07
       BYTE >D0,0,>00,>00
SPREND

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
