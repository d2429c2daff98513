* X: executing an instruction word taken from a register or from memory.
*
* Checks that the target's extension words (an immediate, a symbolic address) come from the
* words after the X instruction, that a jump counts from there too, that X of a register runs
* the word in it, that X of an undefined word reports "Illegal opcode!", and that X of an X
* reports "Recursive X instruction!!!!!" and then runs the inner target. Execution goes on after
* each of them; nothing is left executing.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = 1234  -- X @LIR1 takes the immediate from the word after the X
* EXPECT ram>F002 = 5555  -- X @MOVSYM takes the symbolic address from the word after the X
* EXPECT ram>F004 = 0000  -- X @JMP2 skips the two words after the X
* EXPECT ram>F006 = 0008  -- X R7 with R7 = INC R1, from 7
* EXPECT ram>F008 = 0009  -- X of an X of INC R1: the inner target runs once
* EXPECT ram>F00A = 0001  -- after X of an undefined word execution goes on
* EXPECT reports = Recursive X instruction!!!!!, Illegal opcode!
* EXPECT report_count = 2
* EXPECT executing_x = 0
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       CLR  R1
       X    @LIR1
       DATA >1234             LI's immediate
       MOV  R1,@>F000

       X    @MOVSYM
       DATA FIVES             MOV's source address
       MOV  R1,@>F002

       CLR  R2
       X    @JMP2
       LI   R2,>BAD0          two words, jumped over
       MOV  R2,@>F004

       LI   R1,7
       MOV  @INCR1,R7
       X    R7
       MOV  R1,@>F006

       MOV  @XR7,R6
       X    R6
       MOV  R1,@>F008

       X    @UNDEF
       LI   R0,1
       MOV  R0,@>F00A
       B    @FINISH

LIR1   LI   R1,0              only its first word is executed
MOVSYM MOV  @0,R1              only its first word is executed
JMP2   JMP  $+6               a displacement of 2 words
INCR1  INC  R1
XR7    X    R7
UNDEF  DATA >0C00
FIVES  DATA >5555

       COPY 'lib/harness.asm'
       END
