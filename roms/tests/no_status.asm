* Frame timing with a program that never reads the VDP status.
*
* The first vertical blank comes after 244 ticks of 22 instructions (5368 instructions); with no
* status read it stays pending, so the scanline count stops at 244 and no second frame comes,
* while instructions go on at 22 per tick. The program only counts its loops.
*
* RUN: --instructions 20000
* EXPECT frames = 1
* EXPECT instructions = 20000
* EXPECT scanline = 244
* EXPECT frame_pending = true
* EXPECT vdp.status = 80
* EXPECT ram>F000 = 270F  -- loops: (20000 - 2) / 2 = 9999, the LWPI and the CLR first

       AORG >4000
       LWPI WS
       CLR  @>F000
LOOP   INC  @>F000
       JMP  LOOP

       COPY 'lib/harness.asm'
       END
