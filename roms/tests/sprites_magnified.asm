* Sprites, 8x8 and magnified (VR1 = >01): every pattern pixel a 2x2 block.
*
* A block, a frame and an F, 16x16 on screen; an F with the early clock (X >18: its left edge at
* -8, only its right half shown); a block at X 250 and one whose top row is 190, cut by the
* frame's edges; a white frame in front of a red block.
* GOLDEN: the picture must match sprites_magnified.png beside this file.
*
* RUN: --frames 2
* EXPECT vdp.regs = 00, 01, 00, 0E, 01, 06, 02, 01
* EXPECT vram>0314 = BD 78 00 04
* EXPECT frames = 2
* EXPECT ram>F09E = 600D  -- ran to its end

       COPY 'lib/sprite_scene.asm'

REGS   BYTE >00,>01,>00,>0E,>01,>06,>02,>01
SPRBLK DATA >1000,24,SPRP8
       DATA >0300,SPREND-SPRITE,SPRITE
       DATA 0,0

* Y, X, pattern, early clock + colour.
SPRITE
       BYTE >0F,16,>00,>07
       BYTE >0F,48,>01,>05
       BYTE >0F,80,>02,>06
       BYTE >2F,24,>02,>1A
       BYTE >2F,250,>00,>02
       BYTE >BD,120,>00,>04
       BYTE >4F,100,>00,>02
       BYTE >53,108,>01,>07
       BYTE >D0,0,>00,>00
SPREND

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
