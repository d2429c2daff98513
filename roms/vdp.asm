* The VDP as the ROMs reach it: the four ports and small routines for VRAM and the registers.
* COPY it after the program's last instruction. The routines return through R11 (BL @name);
* VMBW and VFILL call VWADDR and keep their own return address in R10.

VDPRD  EQU  >8800             VRAM data read; the address moves on by one
VDPST  EQU  >8802             status read: >80 after a vertical blank; the read clears it
VDPWD  EQU  >8C00             VRAM data write; the address moves on by one
VDPWA  EQU  >8C02             two bytes: low address byte, then >40 + high byte (write) or
*                             >00 + high byte (read); or a value, then >80 + register number

* VWADDR: VRAM address R0 for writing. R0 is changed.
VWADDR SWPB R0
       MOVB R0,@VDPWA
       SWPB R0
       ORI  R0,>4000
       MOVB R0,@VDPWA
       RT

* VRADDR: VRAM address R0 for reading. R0 is changed.
VRADDR SWPB R0
       MOVB R0,@VDPWA
       SWPB R0
       ANDI R0,>3FFF
       MOVB R0,@VDPWA
       RT

* VREG: R0 = >vv8n writes the value vv into register n.
VREG   MOVB R0,@VDPWA
       SWPB R0
       MOVB R0,@VDPWA
       RT

* VREGS: the eight bytes at R1 into VR0-VR7. R1 and R2 are changed.
VREGS  LI   R2,>8000
VREGLP MOVB *R1+,@VDPWA
       MOVB R2,@VDPWA
       AI   R2,>0100
       CI   R2,>8800
       JNE  VREGLP
       RT

* VMBW: R2 bytes (at least 1) from R1 to VRAM address R0. R0-R2 and R10 are changed.
VMBW   MOV  R11,R10
       BL   @VWADDR
VMBWLP MOVB *R1+,@VDPWD
       DEC  R2
       JNE  VMBWLP
       B    *R10

* VFILL: R2 bytes (at least 1) of the high byte of R1 from VRAM address R0. R0, R2, R10 change.
VFILL  MOV  R11,R10
       BL   @VWADDR
VFILLP MOVB R1,@VDPWD
       DEC  R2
       JNE  VFILLP
       B    *R10

* WAITVB: polls the status until a vertical blank has been flagged. R0 is changed.
WAITVB MOVB @VDPST,R0
       JEQ  WAITVB
       RT

* VBLOCK: copies the blocks listed from R3, each three words: VRAM address, byte count, source;
* a count of 0 ends the list. R0-R3, R9 and R10 are changed.
VBLOCK MOV  R11,R9
VBLKLP MOV  *R3+,R0
       MOV  *R3+,R2
       JEQ  VBLKND
       MOV  *R3+,R1
       BL   @VMBW
       JMP  VBLKLP
VBLKND B    *R9
