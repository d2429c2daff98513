* Sprites, 16x16 and not magnified (VR1 = >02).
*
* A 16x16 sprite takes 32 bytes from pattern name AND >FC: bytes 0-7 the top left quarter,
* 8-15 the bottom left, 16-23 the top right, 24-31 the bottom right. Patterns 4-7 here are a
* block, a frame, a diagonal and an F, one per quarter; pattern 0 is a solid block. Entries
* 0-27 stand in a grid, with pattern names 0, 4, 7 and 5 (7 and 5 give the same picture as 4);
* 28 uses the early clock (X >18: its left edge at -8); 29 has its top row at 184 and 30 its left
* edge at 248, both cut by the frame's edge; 31, the last entry, is drawn too, since no entry
* holds >D0.
* GOLDEN: the picture must match sprites_16x16.png beside this file.
*
* RUN: --frames 2
* EXPECT vdp.regs = 00, 02, 00, 0E, 01, 06, 02, 01
* EXPECT vram>037C = AF C8 00 0D
* EXPECT frames = 2
* EXPECT ram>F09E = 600D  -- ran to its end

       COPY 'lib/sprite_scene.asm'

REGS   BYTE >00,>02,>00,>0E,>01,>06,>02,>01
SPRBLK DATA >1000,64,SPRP16
       DATA >0300,128,SPRITE
       DATA 0,0

* Y, X, pattern, early clock + colour.
SPRITE
       BYTE >16,8,>00,>01
       BYTE >16,42,>04,>02
       BYTE >16,76,>07,>03
       BYTE >16,110,>05,>04
       BYTE >16,144,>00,>05
       BYTE >16,178,>04,>06
       BYTE >16,212,>07,>07
       BYTE >3A,8,>05,>08
       BYTE >3A,42,>00,>0A
       BYTE >3A,76,>04,>0B
       BYTE >3A,110,>07,>0C
       BYTE >3A,144,>05,>0D
       BYTE >3A,178,>00,>0E
       BYTE >3A,212,>04,>0F
       BYTE >5E,8,>07,>01
       BYTE >5E,42,>05,>02
       BYTE >5E,76,>00,>03
       BYTE >5E,110,>04,>04
       BYTE >5E,144,>07,>05
       BYTE >5E,178,>05,>06
       BYTE >5E,212,>00,>07
       BYTE >82,8,>04,>08
       BYTE >82,42,>07,>0A
       BYTE >82,76,>05,>0B
       BYTE >82,110,>00,>0C
       BYTE >82,144,>04,>0D
       BYTE >82,178,>07,>0E
       BYTE >82,212,>05,>0F
       BYTE >18,24,>04,>1F
       BYTE >B7,100,>04,>07
       BYTE >0F,248,>04,>06
       BYTE >AF,200,>00,>0D

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
