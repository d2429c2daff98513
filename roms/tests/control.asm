* External control instructions and undefined words: each reports itself and changes nothing.
*
* IDLE, RSET, CKON, CKOF and LREX, then the undefined words 0000, 01FF, 0320, 0780 and 0C00,
* with the status set beforehand. Checks the texts and their order, that execution goes on with
* the next word every time, and that the status and the registers are as they were.
*
* RUN: --instructions 100000
* EXPECT reports = IDLE instruction encountered!, ReSET instruction encountered!, ClocK ON instruction encountered!, ClocK OFf instruction encountered!, Load or REstart eXecution instruction encountered!, Illegal opcode!, Illegal opcode!, Illegal opcode!, Illegal opcode!, Illegal opcode!
* EXPECT report_count = 10
* EXPECT ram>F000 = A5A5 D2C3 F0C0  -- R1, ST and WP after them all
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R1,>A5A5
       LI   R8,>D2C3
       BL   @SETST
       IDLE
       RSET
       CKON
       CKOF
       LREX
       DATA >0000,>01FF,>0320,>0780,>0C00
       STST R9
       STWP R3
       MOV  R1,@>F000
       MOV  R9,@>F002
       MOV  R3,@>F004
       B    @FINISH

       COPY 'lib/harness.asm'
       END
