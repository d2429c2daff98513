* VDP ports: VRAM writes and reads, the address register, register writes and the control latch.
*
* Checks that the address wraps from >3FFF to >0000; that reads return the byte at the address
* set, with no byte read ahead; that a word access moves one byte (the high one); that a register
* write (value, then >80 + n) also leaves its two bytes in the address, so the next data write
* lands there; that a status read between the two bytes of a pair does not reset the latch;
* that reads of the write ports, and writes to the read ports, do nothing. The one status read
* comes before the first vertical blank; the blank raised later is never read.
*
* RUN: --instructions 20000
* EXPECT ram>F000 = BB00  -- after wrapping from >3FFF, the data write landed at >0000
* EXPECT ram>F002 = 1234 5600  -- two byte reads from >0000, then a word read: one byte, high
* EXPECT ram>F006 = 0000  -- the status (00) read mid-pair, and a read of >8C00, over FFFF
* EXPECT vram>0000 = 12 34 56
* EXPECT vram>0100 = AB EF  -- a word write of ABCD stores AB; the next byte lands at >0101
* EXPECT vram>01E0 = 55  -- after register write E0, 81 the address is >81E0
* EXPECT vram>0220 = 77 88 CC  -- the pair 20, (status read), 42; reads and writes that do nothing
* EXPECT vram>3FFF = AA
* EXPECT vdp.regs = 00, E0, 00, 00, 00, 00, 00, 05
* EXPECT vdp.vdpadd = 4223
* EXPECT vdp.latch = 0
* EXPECT vdp.status = 80
* EXPECT frames = 1
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R0,>3FFF
       BL   @VWADDR
       LI   R1,>AA00
       MOVB R1,@VDPWD         >3FFF
       LI   R1,>BB00
       MOVB R1,@VDPWD         >0000
       CLR  R0
       BL   @VRADDR
       MOVB @VDPRD,@>F000

       LI   R1,>0040          address >0000 for writing, byte by byte
       MOVB R1,@VDPWA
       SWPB R1
       MOVB R1,@VDPWA
       LI   R1,>1234
       MOVB R1,@VDPWD
       SWPB R1
       MOVB R1,@VDPWD
       LI   R1,>5600
       MOVB R1,@VDPWD
       CLR  R0
       BL   @VRADDR
       MOVB @VDPRD,@>F002
       MOVB @VDPRD,@>F003
       MOV  @VDPRD,@>F004

       LI   R0,>E081          VR1 = E0; the address becomes >81E0
       BL   @VREG
       LI   R1,>5500
       MOVB R1,@VDPWD
       LI   R0,>058F          VR7 = 05
       BL   @VREG

       LI   R0,>0100
       BL   @VWADDR
       LI   R1,>ABCD
       MOV  R1,@VDPWD
       LI   R1,>EF00
       MOVB R1,@VDPWD

       SETO @>F006
       LI   R1,>2042
       MOVB R1,@VDPWA         first byte of a pair
       MOVB @VDPST,@>F006     the status read leaves the latch half-written
       SWPB R1
       MOVB R1,@VDPWA         second byte: address >4220
       LI   R1,>7700
       MOVB R1,@VDPWD
       MOVB @VDPWD,@>F007     reads of a write port give 00 and move nothing
       MOVB @>8C02,R2
       LI   R1,>8800
       MOVB R1,@VDPWD
       LI   R1,>9900
       MOVB R1,@VDPRD         writes to the read ports do nothing
       MOVB R1,@VDPST
       MOVB R1,@>8C01         nor do odd addresses
       LI   R1,>CC00
       MOVB R1,@VDPWD
       B    @FINISH

       COPY '../vdp.asm'
       COPY 'lib/harness.asm'
       END
