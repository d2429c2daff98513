* MPY and DIV: unsigned 32-bit products and quotients in a register pair.
*
* Each case sets R1 and R2 (the pair: high half in R1) and the source, runs the instruction and
* stores R1, R2 and ST. Checks the full product of FFFF by FFFF, that MPY leaves the status alone,
* DIV quotient and remainder, DIV overflow (a zero divisor, or a divisor not above the high half)
* leaving both registers unchanged and changing OV alone, and the pair of R15, whose low half is
* the word just past the workspace (>F0E0).
* Results from >F000: R1, R2 and ST after each case; the R15 cases store R15, >F0E0 and ST.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = FFFE 0001 1C00  -- MPY R2,R1: FFFF * FFFF = FFFE0001, ST 1C00 kept
* EXPECT ram>F006 = 0000 0000 2000  -- MPY R3,R1: 1234 * 0000, ST 2000 kept
* EXPECT ram>F00C = 8000 0000 0000  -- DIV R3,R1: 00010000 / 0002 = 8000 r 0, OV cleared
* EXPECT ram>F012 = 0003 0001 C000  -- DIV R3,R1: 00000007 / 0002 = 0003 r 1, L> A> kept
* EXPECT ram>F018 = 0005 1234 0800  -- DIV R3,R1: divisor 0005 not above 0005: OV, nothing else
* EXPECT ram>F01E = 0000 5678 2800  -- DIV R3,R1: divisor 0000: OV, nothing else
* EXPECT ram>F024 = FFFF FFFE 0000  -- DIV R3,R1: FFFEFFFF / FFFF = FFFF r FFFE
* EXPECT ram>F02A = 0012 3400 C000  -- MPY R3,R15: 1234 * 0100, low half at >F0E0; ST from the LI
* EXPECT ram>F030 = 0004 0003 0000  -- DIV R3,R15: 00000013 / 0004, remainder at >F0E0
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R10,RESULT

       LI   R1,>FFFF
       LI   R2,>FFFF
       LI   R8,>1C00
       BL   @SETST
       MPY  R2,R1             the source is read before the pair is written
       BL   @STORE

       LI   R1,>1234
       LI   R2,>AAAA
       CLR  R3
       LI   R8,>2000
       BL   @SETST
       MPY  R3,R1
       BL   @STORE

       LI   R1,>0001
       CLR  R2
       LI   R3,>0002
       LI   R8,>0800
       BL   @SETST
       DIV  R3,R1
       BL   @STORE

       CLR  R1
       LI   R2,>0007
       LI   R3,>0002
       LI   R8,>C000
       BL   @SETST
       DIV  R3,R1
       BL   @STORE

       LI   R1,>0005
       LI   R2,>1234
       LI   R3,>0005
       CLR  R8
       BL   @SETST
       DIV  R3,R1
       BL   @STORE

       CLR  R1
       LI   R2,>5678
       CLR  R3
       LI   R8,>2000
       BL   @SETST
       DIV  R3,R1
       BL   @STORE

       LI   R1,>FFFE
       LI   R2,>FFFF
       LI   R3,>FFFF
       CLR  R8
       BL   @SETST
       DIV  R3,R1
       BL   @STORE

* R15's pair: SETST uses R13-R15, so the status is set first and R15 loaded after it.
       LI   R3,>0100
       SETO @WS+>20
       CLR  R8
       BL   @SETST
       LI   R15,>1234
       CLR  R8                CLR keeps the status that LI set
       MPY  R3,R15
       BL   @STORE15

       LI   R3,>0004
       LI   R0,>0013
       MOV  R0,@WS+>20
       CLR  R8
       BL   @SETST
       CLR  R15
       DIV  R3,R15
       BL   @STORE15
       B    @FINISH

* STORE: R1, R2 and ST at R10, which moves on by 6. STORE15: R15, >F0E0 and ST.
STORE  STST R9
       MOV  R1,*R10+
       MOV  R2,*R10+
       MOV  R9,*R10+
       RT
STORE15 STST R9
       MOV  R15,*R10+
       MOV  @WS+>20,*R10+
       MOV  R9,*R10+
       RT

       COPY 'lib/harness.asm'
       END
