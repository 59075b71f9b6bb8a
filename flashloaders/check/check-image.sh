#!/bin/sh
# Checks the layout of one Arm image with binutils.
#
#   check-image.sh [--tools PREFIX] --entries "Init UnInit ..." [--descriptor] [--markers]
#                  IMAGE.elf REBASED.elf
#
# IMAGE.elf is the image linked at 0, REBASED.elf the same objects linked at another base. Checks:
# ELF header (32-bit little-endian Arm executable, EABI 5, soft float, entry 0); sections PrgCode
# at 0 ending on a word, PrgData exactly where it ends, DevDscr (with --descriptor) and nothing else that is loaded;
# one read-write-execute segment plus, with --descriptor, one read-only segment; no relocation
# records; global symbols exactly the entry points and FlashDevice, nothing undefined; only 16-bit
# Thumb instructions and the few 32-bit ones the smallest core has; the marker words (--markers);
# the FlashDevice record; and PrgCode, PrgData and DevDscr byte for byte equal at both bases.
# Prints every fault it finds and exits 1 if there is any.
set -u

tools=""
entries=""
descriptor=0
markers=0
while [ $# -gt 0 ]; do
    case "$1" in
    --tools) tools="$2"; shift 2 ;;
    --entries) entries="$2"; shift 2 ;;
    --descriptor) descriptor=1; shift ;;
    --markers) markers=1; shift ;;
    --*) echo "check-image: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ $# -ne 2 ] || [ -z "$entries" ]; then
    echo "usage: check-image.sh [--tools PREFIX] --entries LIST [--descriptor] [--markers] IMAGE REBASED" >&2
    exit 2
fi
image="$1"
rebased="$2"
readelf="${tools}readelf"
objdump="${tools}objdump"
objcopy="${tools}objcopy"
name=$(basename "$image")
faults=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fault() {
    echo "$name: $*" >&2
    faults=$((faults + 1))
}

# Prints "address size type flags" of a section, or nothing when it does not exist.
section() {
    "$readelf" -SW "$1" | sed 's/^ *\[ *[0-9]*\] */ /' |
        awk -v want="$2" '$1 == want { print $3, $5, $2, $7 }'
}

# Writes the bytes of one section as lower-case hex, one byte per line.
section_bytes() {
    "$objcopy" -O binary --only-section="$2" "$1" "$work/section.bin" 2>/dev/null || return 1
    od -An -v -tx1 "$work/section.bin" | tr -s ' \n' '\n\n' | sed '/^$/d'
}

# --- ELF header -----------------------------------------------------------------------------
header=$("$readelf" -hW "$image") || { fault "not an ELF file"; exit 1; }
echo "$header" | grep -q 'Class: *ELF32' || fault "not a 32-bit ELF file"
echo "$header" | grep -q "Data: *2's complement, little endian" || fault "not little-endian"
echo "$header" | grep -q 'Type: *EXEC' || fault "not an executable"
echo "$header" | grep -q 'Machine: *ARM$' || fault "not an Arm file"
echo "$header" | grep -q 'Flags:.*Version5 EABI' || fault "not EABI version 5"
echo "$header" | grep -q 'Flags:.*soft-float ABI' || fault "not the soft-float calling convention"
echo "$header" | grep -q 'Entry point address: *0x0$' || fault "entry address is not 0"

attributes=$("$readelf" -A "$image")
echo "$attributes" | grep -q 'Tag_CPU_arch: v6S\{0,1\}-M$' || fault "not built for the ARMv6-M core"
echo "$attributes" | grep -q 'Tag_ARM_ISA_use: Yes' && fault "contains Arm (32-bit) code"

# --- Sections -------------------------------------------------------------------------------
code=$(section "$image" PrgCode)
data=$(section "$image" PrgData)
if [ -z "$code" ]; then
    fault "no PrgCode section"
else
    set -- $code
    [ "$1" = 00000000 ] || fault "PrgCode is linked at 0x$1, not 0"
    [ "$3" = PROGBITS ] && [ "$4" = AX ] || fault "PrgCode is $3 $4, not PROGBITS AX"
    code_end=$((0x$1 + 0x$2))
fi
if [ -z "$data" ]; then
    fault "no PrgData section"
else
    set -- $data
    [ "$3" = PROGBITS ] && [ "$4" = WA ] || fault "PrgData is $3 $4, not file-backed PROGBITS WA"
    if [ -n "$code" ]; then
        [ $((code_end % 4)) -eq 0 ] || fault "PrgCode ends at $(printf '0x%x' "$code_end"), not on a word"
        [ $((0x$1)) -eq "$code_end" ] ||
            fault "PrgData at 0x$1 does not start where PrgCode ends ($(printf '0x%x' "$code_end"))"
    fi
fi
dscr=$(section "$image" DevDscr)
if [ "$descriptor" -eq 1 ]; then
    if [ -z "$dscr" ]; then
        fault "no DevDscr section"
    else
        set -- $dscr
        [ $((0x$2)) -eq 4256 ] || fault "DevDscr holds $((0x$2)) bytes, not 4256"
        [ "$3" = PROGBITS ] && [ "$4" = A ] || fault "DevDscr is $3 $4, not read-only PROGBITS"
    fi
elif [ -n "$dscr" ]; then
    fault "an Init-only image has a DevDscr section"
fi
# Nothing else may be loaded or carry fix-ups.
"$readelf" -SW "$image" | sed -n 's/^ *\[ *[0-9]*\] *//p' | awk 'NR > 1 { print $1 }' |
    while read -r sec; do
        case "$sec" in
        PrgCode | PrgData | DevDscr | .ARM.attributes | .symtab | .strtab | .shstrtab) ;;
        *) echo "$sec" ;;
        esac
    done >"$work/extra"
[ -s "$work/extra" ] && fault "unexpected sections: $(tr '\n' ' ' <"$work/extra")"

# --- Segments -------------------------------------------------------------------------------
# Type, address and flags of each program header; readelf splits flags such as "R E".
"$readelf" -lW "$image" | awk '/^ *[A-Z_]+ +0x/ {
    f = ""; for (i = 7; i < NF; i++) f = f $i; print $1, $3, f }' >"$work/segments"
loads=$(grep -c '^LOAD' "$work/segments")
others=$(grep -vc '^LOAD' "$work/segments")
[ "$others" -eq 0 ] || fault "program headers other than LOAD: $(grep -v '^LOAD' "$work/segments" | tr '\n' ' ')"
wanted_loads=$((1 + descriptor))
[ "$loads" -eq "$wanted_loads" ] || fault "$loads loadable segments, expected $wanted_loads"
first=$(sed -n 1p "$work/segments")
[ "$first" = "LOAD 0x00000000 RWE" ] || fault "first segment is '$first', expected LOAD at 0 RWE"
if [ "$descriptor" -eq 1 ]; then
    second=$(sed -n 2p "$work/segments")
    case "$second" in LOAD*" R") ;; *) fault "second segment is '$second', expected read-only" ;; esac
fi
mapping=$("$readelf" -lW "$image" | sed -n '/Segment Sections/,$p' | sed 1d)
echo "$mapping" | sed -n 1p | grep -q '^ *00 *PrgCode PrgData *$' ||
    fault "the first segment does not hold exactly PrgCode and PrgData"
if [ "$descriptor" -eq 1 ]; then
    echo "$mapping" | sed -n 2p | grep -q '^ *01 *DevDscr *$' ||
        fault "the second segment does not hold exactly DevDscr"
fi

# --- Relocations ----------------------------------------------------------------------------
"$readelf" -rW "$image" | grep -q 'There are no relocations in this file' ||
    fault "the file carries relocation records"

# --- Symbols --------------------------------------------------------------------------------
symbols=$("$readelf" -sW "$image" | awk '$1 ~ /^[0-9]+:$/')
echo "$symbols" | awk '$7 == "UND" && $8 != ""' | grep -q . && fault "undefined symbols: $(echo "$symbols" | awk '$7 == "UND" && $8 != "" { printf "%s ", $8 }')"
echo "$symbols" | awk '($5 == "GLOBAL" || $5 == "WEAK") && $7 != "UND" { print $8 }' | sort >"$work/globals"
allowed="$entries"
[ "$descriptor" -eq 1 ] && allowed="$allowed FlashDevice"
for s in $allowed; do echo "$s"; done | sort >"$work/allowed"
if ! cmp -s "$work/globals" "$work/allowed"; then
    extra=$(comm -23 "$work/globals" "$work/allowed" | tr '\n' ' ')
    missing=$(comm -13 "$work/globals" "$work/allowed" | tr '\n' ' ')
    [ -n "$extra" ] && fault "global symbols that are not entry points: $extra"
    [ -n "$missing" ] && fault "missing global symbols: $missing"
fi
for s in $entries; do
    line=$(echo "$symbols" | awk -v s="$s" '$8 == s && $5 == "GLOBAL"')
    [ -z "$line" ] && continue
    set -- $line
    [ "$4" = FUNC ] || fault "entry point $s is not a function"
    [ $((0x$2 & 1)) -eq 1 ] || fault "entry point $s is not Thumb code"
done
if [ "$descriptor" -eq 1 ] && [ -n "$dscr" ]; then
    line=$(echo "$symbols" | awk '$8 == "FlashDevice" && $5 == "GLOBAL"')
    if [ -n "$line" ]; then
        set -- $line
        dscr_addr=$(echo "$dscr" | awk '{ print $1 }')
        [ "$2" = "$dscr_addr" ] && [ "$3" = 4256 ] || fault "FlashDevice is not the 4256-byte record at the start of DevDscr"
    fi
fi

# --- Thumb-1 only ---------------------------------------------------------------------------
# objdump prints a 32-bit Thumb instruction as two halfwords ("f000 f81f"); literal data as one
# eight-digit word. The smallest core has only bl, the barriers and mrs/msr as 32-bit
# instructions, and none of the 16-bit Thumb-2 additions (cbz, cbnz, it).
"$objdump" -d --section=PrgCode "$image" |
    awk -F '\t' '/^ *[0-9a-f]+:\t/ {
        enc = $2; gsub(/ +$/, "", enc); op = $3; sub(/ .*/, "", op); sub(/\..*/, "", op)
        if (enc ~ /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f] [0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/ && op !~ /^(bl|dmb|dsb|isb|mrs|msr)$/)
            print $1, enc, $3
        else if (enc ~ /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/ && op ~ /^(cbz|cbnz|it|itt|ite|ittt|itte|itet|itee|itttt|ittte|ittet|ittee|itett|itete|iteet|iteee)$/)
            print $1, enc, $3
    }' >"$work/thumb2"
[ -s "$work/thumb2" ] && fault "instructions outside the Cortex-M0 set: $(head -5 "$work/thumb2" | tr '\n' ';')"

# --- Marker words ---------------------------------------------------------------------------
if [ "$markers" -eq 1 ] && [ -n "$data" ]; then
    section_bytes "$image" PrgData >"$work/data.hex"
    head=$(head -4 "$work/data.hex" | tr -d '\n')
    tail=$(tail -4 "$work/data.hex" | tr -d '\n')
    [ "$head" = a5a5a5a5 ] || fault "PrgData does not start with the word 0xA5A5A5A5"
    [ "$tail" = 5a5a5a5a ] || fault "PrgData does not end with the word 0x5A5A5A5A"
fi

# --- FlashDevice record ---------------------------------------------------------------------
if [ "$descriptor" -eq 1 ] && [ -n "$dscr" ]; then
    # mawk reads no hex constants: the dump goes through the shell into decimal first.
    section_bytes "$image" DevDscr | while read -r b; do echo $((0x$b)); done >"$work/dscr.dec"
    # Little-endian field at byte offset $1, $2 bytes wide, as a decimal number.
    field() {
        awk -v off="$1" -v len="$2" 'NR > off && NR <= off + len { b[NR - off] = $1 }
            END { v = 0; for (i = len; i >= 1; i--) v = v * 256 + b[i]; printf "%.0f\n", v }' \
            "$work/dscr.dec"
    }
    [ "$(field 0 2)" -eq $((0x0101)) ] || fault "FlashDevice.Vers is not 0x0101"
    name_len=$(awk 'NR > 2 && NR <= 130 && $1 == 0 { print NR - 3; exit }' "$work/dscr.dec")
    if [ -z "$name_len" ] || [ "$name_len" -eq 0 ]; then
        fault "FlashDevice.DevName is empty or not terminated"
    else
        awk -v s=$((3 + name_len)) 'NR >= s && NR <= 130 && $1 != 0' "$work/dscr.dec" | grep -q . &&
            fault "FlashDevice.DevName has bytes behind its terminator"
    fi
    type=$(field 130 2)
    [ "$type" -eq 1 ] || [ "$type" -eq 5 ] || fault "FlashDevice.DevType is $type, not 1 or 5"
    [ "$(field 136 4)" -gt 0 ] || fault "FlashDevice.szDev is 0"
    page=$(field 140 4)
    [ "$page" -gt 0 ] || fault "FlashDevice.szPage is 0"
    [ "$(field 144 4)" -eq 0 ] || fault "FlashDevice.Res is not 0"
    [ "$(field 148 1)" -eq 255 ] || fault "FlashDevice.valEmpty is not 0xFF"
    [ "$(field 149 3)" -eq 0 ] || fault "FlashDevice reserved bytes behind valEmpty are not 0"
    [ "$(field 152 4)" -gt 0 ] || fault "FlashDevice.toProg is 0"
    [ "$(field 156 4)" -gt 0 ] || fault "FlashDevice.toErase is 0"
    sector=$(field 160 4)
    [ "$sector" -gt 0 ] && [ "$sector" -ne 4294967295 ] || fault "FlashDevice first sector size is invalid"
    [ "$(field 164 4)" -eq 0 ] || fault "FlashDevice first sector does not start at offset 0"
    [ "$(field 168 4)" -eq 4294967295 ] && [ "$(field 172 4)" -eq 4294967295 ] ||
        fault "FlashDevice sector list does not end with its second entry"
    awk 'NR > 176 && $1 != 0' "$work/dscr.dec" | grep -q . &&
        fault "FlashDevice sector slots behind the end entry are not zero"
fi

# --- Position independence ------------------------------------------------------------------
rebased_code=$(section "$rebased" PrgCode | awk '{ print $1 }')
if [ -z "$rebased_code" ] || [ "$rebased_code" = 00000000 ]; then
    fault "the second link is not at another base"
else
    for sec in PrgCode PrgData DevDscr; do
        section_bytes "$image" "$sec" >"$work/a.hex" 2>/dev/null
        section_bytes "$rebased" "$sec" >"$work/b.hex" 2>/dev/null
        if ! cmp -s "$work/a.hex" "$work/b.hex"; then
            at=$(cmp "$work/a.hex" "$work/b.hex" 2>&1 | awk '{ print $NF }')
            fault "$sec differs when linked at 0x$rebased_code (from byte $((at - 1))): an absolute address is in the image"
        fi
    done
fi

if [ "$faults" -gt 0 ]; then
    echo "$name: $faults layout fault(s)" >&2
    exit 1
fi
exit 0
