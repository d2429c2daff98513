* Frame timing with a program that polls the VDP status.
*
* The program reads the status port in a loop and counts the vertical blanks it sees. The run
* stops right after the tick that raises the fifth blank: the first comes after 244 ticks of 22
* instructions, and each later one 262 ticks after the tick that followed the status read, which
* here comes within the same group of 22. So 244 + 4 * 262 = 1292 ticks, and the fifth blank is
* still pending, unseen by the program.
*
* RUN: --frames 5
* EXPECT frames = 5
* EXPECT instructions = 28424
* EXPECT scanline = 244
* EXPECT frame_pending = true
* EXPECT vdp.status = 80
* EXPECT ram>F000 = 0004  -- blanks seen by the program

       AORG >4000
       LWPI WS
       CLR  @>F000
LOOP   BL   @WAITVB
       INC  @>F000
       JMP  LOOP

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
