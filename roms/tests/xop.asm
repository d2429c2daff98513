* XOP: the report, the vector and the status.
*
* The run stops right after the XOP, the eighth instruction. XOP n takes its new WP and PC from
* >0040 + 4n and >0042 + 4n, which this machine's low memory holds as zeros, so both become
* 0000 (its saves into that new workspace's R11 and R13-R15 fall on read-only memory). ST gets
* the X bit (>0200) before the save and loses the bits >01F0 after it.
*
* RUN: --instructions 8
* EXPECT ir = 2CA0  -- XOP @>1234,2
* EXPECT pc = 0000
* EXPECT wp = 0000
* EXPECT st = C205  -- C1F5, X set, then AND FE0F
* EXPECT reports = Executing XOP
* EXPECT report_count = 1

       AORG >4000
       LWPI WS
       LI   R8,>C1F5
       BL   @SETST
       XOP  @>1234,2

       COPY 'lib/harness.asm'
       END
