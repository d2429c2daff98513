* Addressing modes: where Rn, *Rn, *Rn+, @ADDR and @ADDR(Rn) read and write.
*
* Moves known words and bytes between ROM, registers and on-chip RAM in every mode and stores
* what arrived. Checks auto-increment by 2 for words and 1 for bytes (also at >FFFF and >FFFE,
* which wrap to 0), that single-operand *Rn+ steps by 2 right after a byte instruction, that
* with *R1+ on both sides the destination sees the register already stepped, two symbolic
* operands in one instruction, indexing that wraps past >FFFF, and that a byte operand in a
* register is its high byte.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = 1111  -- MOV *R3,R1 then MOV R1,*R4
* EXPECT ram>F002 = 1111 2222  -- MOV *R3+,*R4+ twice
* EXPECT ram>F024 = 0004 F006  -- ... which steps R3 and R4 by 4
* EXPECT ram>F006 = 0035 F084  -- A *R1+,*R1+: 0005 + 0030 into the second word; R1 stepped by 4
* EXPECT ram>F00A = 0308 F082  -- AB *R1+,*R1+: 03 + 05 into the second byte; R1 stepped by 2
* EXPECT ram>F00E = 3333  -- MOV @WORDS+4,@>F00E
* EXPECT ram>F010 = 4444 2222  -- MOV @WORDS(R2),@>F010 with R2 = 6; to @>12(R5) with R2 = 2
* EXPECT ram>F014 = F000  -- MOV @2(R5) with R5 = FFFF reads the word at 0000 (the reset vector)
* EXPECT ram>F016 = AB34 00AB  -- MOVB into R3 changes its high byte; MOVB R3 to an odd address
* EXPECT ram>F01A = 0001 F01C  -- INC *R4+ after a MOVB: R4 stepped by 2
* EXPECT ram>F01E = 0000 0000  -- *R1+ from FFFF (byte) and from FFFE (word) wraps to 0000
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS

       LI   R3,WORDS
       MOV  *R3,R1
       LI   R4,>F000
       MOV  R1,*R4

       LI   R3,WORDS
       LI   R4,>F002
       MOV  *R3+,*R4+
       MOV  *R3+,*R4+
       AI   R3,-WORDS
       MOV  R3,@>F024
       MOV  R4,@>F026

       LI   R1,>F080
       LI   R0,>0005
       MOV  R0,*R1
       LI   R0,>0030
       MOV  R0,@>F082
       A    *R1+,*R1+
       MOV  @>F082,@>F006
       MOV  R1,@>F008

       LI   R1,>F080
       LI   R0,>0305
       MOV  R0,*R1
       AB   *R1+,*R1+
       MOV  @>F080,@>F00A
       MOV  R1,@>F00C

       MOV  @WORDS+4,@>F00E

       LI   R2,6
       MOV  @WORDS(R2),@>F010
       LI   R2,2
       LI   R5,>F000
       MOV  @WORDS(R2),@>12(R5)

       SETO R5
       MOV  @2(R5),@>F014

       LI   R3,>1234
       MOVB @BYTEAB,R3
       MOV  R3,@>F016
       CLR  @>F018
       MOVB R3,@>F019

       LI   R4,>F01A
       CLR  *R4
       MOVB R3,R3
       INC  *R4+
       MOV  R4,@>F01C

       SETO R1
       MOVB *R1+,R2
       MOV  R1,@>F01E
       LI   R1,>FFFE
       MOV  *R1+,R2
       MOV  R1,@>F020
       B    @FINISH

WORDS  DATA >1111,>2222,>3333,>4444
BYTEAB BYTE >AB

       COPY 'lib/harness.asm'
       END
