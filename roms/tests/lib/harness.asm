* Shared by the test ROMs (and installed with the library for any program's tests): where the
* results go and the routines that fill them.
* COPY it after the test's last instruction.
*
* A test moves its workspace to WS, stores its results from RESULT (>F000) upward, at most up
* to >F09D, and ends with B @FINISH, which writes >600D to MARK and stops in a loop; so a dump
* taken later shows every result and proves that the test ran to its end.

WS     EQU  >F0C0             the test's workspace, >F0C0->F0DF
WS2    EQU  >F0A0             a second workspace, >F0A0->F0BF
RESULT EQU  >F000             results, >F000->F09D
MARK   EQU  >F09E             >600D once the test has run to its end

* SETST: ST = R8; WP, PC and the other registers stay. R13-R15 are changed.
SETST  STWP R13
       MOV  R11,R14
       MOV  R8,R15
       RTWP

* SAVE: stores R1 and the ST at R10, which moves on by 4. R9 is changed.
SAVE   STST R9
       MOV  R1,*R10+
       MOV  R9,*R10+
       RT

* XTABLE: runs R6 rows of four words from R5: an instruction word that works on R1 (and R2, or
* R0 for a shift count), the values of R1 and of R2 (R0 takes it too), and the ST to start from.
* X executes the word, then R1 and the ST are stored at R10 as SAVE does. R0-R9 are changed.
XTABLE MOV  R11,R4
XTNEXT MOV  *R5+,R7
       MOV  *R5+,R1
       MOV  *R5+,R2
       MOV  R2,R0
       MOV  *R5+,R8
       BL   @SETST
       X    R7
       BL   @SAVE
       DEC  R6
       JNE  XTNEXT
       B    *R4

FINISH LI   R0,>600D
       MOV  R0,@MARK
HALT   JMP  HALT
