* Byte instructions: results, status bits and byte addressing.
*
* AB, SB, CB, MOVB, SOCB and SZCB on registers, run by X from a table: a byte operand in a
* register is its high byte, and the low byte stays. Checks carry and overflow out of bit 7,
* the sign in bit 7, the parity bit (from the result, but from the source for CB), and then
* byte operands in memory: odd addresses, *Rn+ stepping by one, the other byte of a word kept.
* Results from >F000: R1 and ST after each table case; from >F060 the memory cases.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = 00AA 3800  -- AB   R2,R1: high bytes 80, 80: EQ C OV
* EXPECT ram>F004 = 8000 8C00  -- AB   R2,R1: high bytes 01, 7F: L> OV OP
* EXPECT ram>F008 = 0012 3000  -- AB   R2,R1: high bytes 01, FF from ST 0400: EQ C
* EXPECT ram>F00C = 0000 3000  -- SB   R2,R1: high bytes 01, 01: EQ C
* EXPECT ram>F010 = FF00 8000  -- SB   R2,R1: high bytes 01, 00 from ST 0400: L>
* EXPECT ram>F014 = 7F00 DC00  -- SB   R2,R1: high bytes 01, 80: L> A> C OV OP
* EXPECT ram>F018 = 0300 0400  -- CB   R2,R1: high bytes 01, 03: OP
* EXPECT ram>F01C = 0100 8000  -- CB   R2,R1: high bytes FF, 01 from ST 0400: L>
* EXPECT ram>F020 = 8000 4400  -- CB   R2,R1: high bytes 7F, 80: A> OP
* EXPECT ram>F024 = 0034 3800  -- MOVB R2,R1: high bytes 00, 12 from ST 1C00: EQ C OV
* EXPECT ram>F028 = 0734 C400  -- MOVB R2,R1: high bytes 07, 12: L> A> OP
* EXPECT ram>F02C = FFAA 8000  -- SOCB R2,R1: high bytes 0F, F0: L>
* EXPECT ram>F030 = F000 8000  -- SZCB R2,R1: high bytes 0F, FF: L>
* EXPECT ram>F034 = 0066 2000  -- SZCB R2,R1: high bytes FF, 0F from ST 0400: EQ
* EXPECT ram>F060 = FF33 2233  -- MOVB *R3+,*R4+ three times from BYTES to >F061 (11 22 33), then the AB
* EXPECT ram>F064 = 0003 F064  -- R3 and R4 stepped by one per byte
* EXPECT ram>F068 = 44FF  -- MOVB @BYTES+3,R1 changes the high byte only
* EXPECT ram>F06A = C000  -- AB @BYTES+1,@>F061: 22 + 11 = 33 at >F061: L> A>
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R10,RESULT
       LI   R5,CASES
       LI   R6,NCASES
       BL   @XTABLE

* Byte operands in memory: odd addresses, *Rn+ steps of one, the other byte of a word kept.
       SETO @>F060
       SETO @>F062
       LI   R3,BYTES
       LI   R4,>F061
       MOVB *R3+,*R4+
       MOVB *R3+,*R4+
       MOVB *R3+,*R4+
       AI   R3,-BYTES
       MOV  R3,@>F064          3: stepped by one per byte
       MOV  R4,@>F066          >F064
       SETO R1
       MOVB @BYTES+3,R1
       MOV  R1,@>F068          >44 into the high byte only
       CLR  R8
       BL   @SETST
       AB   @BYTES+1,@>F061
       STST R9
       MOV  R9,@>F06A
       B    @FINISH

* Instruction word, R1, R2, ST before.
CASES
       DATA >B042,>80AA,>8055,>0000  AB   R2,R1: high bytes 80, 80
       DATA >B042,>7F00,>0100,>0000  AB   R2,R1: high bytes 01, 7F
       DATA >B042,>FF12,>0134,>0400  AB   R2,R1: high bytes 01, FF from ST 0400
       DATA >7042,>0100,>0100,>0000  SB   R2,R1: high bytes 01, 01
       DATA >7042,>0000,>0100,>0400  SB   R2,R1: high bytes 01, 00 from ST 0400
       DATA >7042,>8000,>0100,>0000  SB   R2,R1: high bytes 01, 80
       DATA >9042,>0300,>0100,>0000  CB   R2,R1: high bytes 01, 03
       DATA >9042,>0100,>FF00,>0400  CB   R2,R1: high bytes FF, 01 from ST 0400
       DATA >9042,>8000,>7F00,>0000  CB   R2,R1: high bytes 7F, 80
       DATA >D042,>1234,>00FF,>1C00  MOVB R2,R1: high bytes 00, 12 from ST 1C00
       DATA >D042,>1234,>0700,>0000  MOVB R2,R1: high bytes 07, 12
       DATA >F042,>F0AA,>0F55,>0000  SOCB R2,R1: high bytes 0F, F0
       DATA >5042,>FF00,>0F00,>0000  SZCB R2,R1: high bytes 0F, FF
       DATA >5042,>0F66,>FF00,>0400  SZCB R2,R1: high bytes FF, 0F from ST 0400
NCASES EQU  ($-CASES)/8

BYTES  BYTE >11,>22,>33,>44

       COPY 'lib/harness.asm'
       END
