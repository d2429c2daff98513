* The scene of the sprite pictures: the registers from the ROM's REGS, every tile the grid
* pattern (dark green lines on dark blue), then the ROM's own blocks from SPRBLK (sprite
* patterns, one of the two sets below, and attributes, for VBLOCK), one frame, and FINISH.
* Screen image table >0000, colours >0380, patterns >0800, sprite attributes >0300, sprite
* patterns >1000, backdrop 1.
       AORG >4000
       LWPI WS
       LI   R1,REGS
       BL   @VREGS
       CLR  R0                every tile pattern 1: the grid
       LI   R1,>0100
       LI   R2,768
       BL   @VFILL
       LI   R3,GRIDBK
       BL   @VBLOCK
       LI   R3,SPRBLK
       BL   @VBLOCK
       BL   @WAITVB
       B    @FINISH

GRIDBK DATA >0380,1,GRIDCL
       DATA >0808,8,GRID
       DATA 0,0
GRIDCL BYTE >C9
GRID   BYTE >FF,>80,>80,>80,>80,>80,>80,>80
       EVEN

* 8x8 sprite patterns 0: a block; 1: a frame; 2: an F, which shows the orientation.
SPRP8  BYTE >FF,>FF,>FF,>FF,>FF,>FF,>FF,>FF
       BYTE >FF,>81,>81,>81,>81,>81,>81,>FF
       BYTE >FE,>80,>80,>FC,>80,>80,>80,>00
* 16x16 sprite names 0-3: a solid block; names 4-7: block, frame, diagonal, F in the four
* quarters.
SPRP16 BYTE >FF,>FF,>FF,>FF,>FF,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>FF,>FF,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>FF,>FF,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>FF,>FF,>FF,>FF,>FF
       BYTE >FF,>FF,>FF,>FF,>FF,>FF,>FF,>FF
       BYTE >FF,>81,>81,>81,>81,>81,>81,>FF
       BYTE >80,>40,>20,>10,>08,>04,>02,>01
       BYTE >FE,>80,>80,>FC,>80,>80,>80,>00
       EVEN
