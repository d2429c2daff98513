* Conditional jumps: which of the 13 jumps are taken for which status bits.
*
* For each jump, from JMP (>10xx) to JOP (>1Cxx), and each status word of STLIST, the status is
* set and X runs the jump with a displacement of 1 word; a taken jump skips the JMP that follows
* the X and sets the bit of that status word (bit 0 for the first). Checks every condition,
* including JLT and JGT testing A> where JL and JH test L>, and JH not jumping with L> and EQ
* both set while JLE does.
* Results from >F000: one word per jump, a bit per status word.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = 07FF  -- JMP: always
* EXPECT ram>F002 = 00E3  -- JLT: A> = 0 and EQ = 0
* EXPECT ram>F004 = 06FD  -- JLE: L> = 0 or EQ = 1
* EXPECT ram>F006 = 0618  -- JEQ: EQ = 1
* EXPECT ram>F008 = 071A  -- JHE: L> = 1 or EQ = 1
* EXPECT ram>F00A = 0704  -- JGT: A> = 1
* EXPECT ram>F00C = 01E7  -- JNE: EQ = 0
* EXPECT ram>F00E = 03DF  -- JNC: C = 0
* EXPECT ram>F010 = 0420  -- JOC: C = 1
* EXPECT ram>F012 = 03BF  -- JNO: OV = 0
* EXPECT ram>F014 = 00E5  -- JL: L> = 0 and EQ = 0
* EXPECT ram>F016 = 0102  -- JH: L> = 1 and EQ = 0
* EXPECT ram>F018 = 0480  -- JOP: OP = 1
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R10,RESULT
       LI   R3,>1001          JMP with a displacement of 1
NEXTJ  CLR  R4
       LI   R5,STLIST
       LI   R6,1
NEXTST MOV  *R5+,R8
       BL   @SETST
       X    R3
       JMP  NOTTKN            skipped when the jump is taken
       SOC  R6,R4
NOTTKN SLA  R6,1
       CI   R5,STEND
       JNE  NEXTST
       MOV  R4,*R10+
       AI   R3,>0100
       CI   R3,>1D01
       JNE  NEXTJ
       B    @FINISH

* No bits, L>, A>, EQ, L> EQ, C, OV, OP, L> A>, A> EQ, all.
STLIST DATA >0000,>8000,>4000,>2000,>A000,>1000,>0800,>0400,>C000,>6000,>FFFF
STEND

       COPY 'lib/harness.asm'
       END
