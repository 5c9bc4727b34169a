#!/usr/bin/env bash
# Linker launcher of a program that loads some shared libraries on first use
# (KelCli/App/LazyLibraries.cmake sets it up, App/LazyLibraries.cpp loads).
#
#   LazyLibraries.sh --description <file> --stubs <file.s> -- <compiler> <link arguments...>
#
# Before the link it finds the symbols that the objects and static libraries
# of the link leave undefined, that no other shared library of the link
# defines, and that one of the lazily loaded libraries defines. Each function
# among them gets a stub in <file.s>: a jump through a slot that first leads
# to a resolver, which loads the library, finds the function, points the slot
# at it and jumps there. A variable cannot be reached that way (the program
# reads it in place, before anything could load the library): a reference to
# one fails the link here, naming the variable and who refers to it. The stubs
# are assembled and linked first; then the link runs as given.
#
# The description file (written by CMake) has one "<key> <value>" a line:
#   readelf <path>, library <path of the real .so>, own <path of a .so of
#   this build, which the program loads from its own folder>
set -euo pipefail

me=${0##*/}
fail() {
  echo "$me: $*" >&2
  exit 1
}

description= stubs=
while (($#)) && [[ $1 != -- ]]; do
  case $1 in
  --description) description=$2 && shift 2 ;;
  --stubs) stubs=$2 && shift 2 ;;
  *) fail "unknown option $1" ;;
  esac
done
(($#)) && shift
(($#)) || fail "no link command after --"
[[ -n $description && -n $stubs ]] || fail "--description and --stubs are required"

readelf=readelf lazy=() own=()
while read -r key value; do
  case $key in
  readelf) readelf=$value ;;
  library) lazy+=("$value") && own+=(0) ;;
  own) lazy+=("$value") && own+=(1) ;;
  '' | '#'*) ;;
  *) fail "$description: unknown key $key" ;;
  esac
done <"$description"
((${#lazy[@]} >= 1 && ${#lazy[@]} <= 64)) || fail "$description: give 1 to 64 libraries to load on first use"

compiler=$1
arguments=("${@:2}")

# Response files (@file) stand for their words.
words=()
for word in "${arguments[@]}"; do
  if [[ $word == @* && -f ${word#@} ]]; then
    read -r -d '' -a more <"${word#@}" || true
    words+=("${more[@]}")
  else
    words+=("$word")
  fi
done

# What the link reads: objects and static libraries (the program's own code)
# and shared libraries (which serve their symbols directly).
inputs=() shared=() searchDirs=() named=()
expect=
for word in "${words[@]}"; do
  if [[ -n $expect ]]; then
    [[ $expect == L ]] && searchDirs+=("$word")
    expect=
    continue
  fi
  case $word in
  -o) expect=o ;;
  -L) expect=L ;;
  -L*) searchDirs+=("${word#-L}") ;;
  -l*) named+=("${word#-l}") ;;
  -*) ;;
  *.o | *.obj | *.a) [[ -f $word ]] && inputs+=("$word") ;;
  *.so | *.so.*) [[ -f $word ]] && shared+=("$word") ;;
  esac
done

isElf() {
  local magic
  [[ -f $1 ]] && LC_ALL=C read -r -n 4 magic <"$1" && [[ $magic == $'\x7fELF' ]]
}

# A library named with -l, as the linker finds it: in the -L folders, then
# where the compiler looks. Prints nothing when it is not found.
findNamed() {
  local name=$1 file dir candidate
  for file in "${@:2}"; do
    for dir in "${searchDirs[@]}"; do
      candidate=$dir/$file
      [[ -f $candidate ]] && echo "$candidate" && return
    done
    candidate=$("$compiler" -print-file-name="$file")
    [[ $candidate == /* && -f $candidate ]] && echo "$candidate" && return
  done
  return 0
}
# The C++ runtime: its archive, whose references count as the program's own,
# when the program links it in (-static-libstdc++).
cxxRuntime=stdc++
for word in "${words[@]}"; do
  [[ $word == -static-libstdc++ ]] && cxxRuntime=:libstdc++.a
done
for name in "${named[@]}" "$cxxRuntime" m.so.6 c.so.6 gcc_s.so.1; do
  case $name in
  :*) file=$(findNamed "$name" "${name#:}") ;;
  *.so.*) file=$(findNamed "$name" "lib$name") ;;
  *) file=$(findNamed "$name" "lib$name.so" "lib$name.a") ;;
  esac
  [[ -n $file ]] || continue
  case $file in
  *.a) inputs+=("$file") ;;
  *) isElf "$file" && shared+=("$file") ;;
  esac
done

for library in "${lazy[@]}"; do
  [[ -f $library ]] || fail "the library to load on first use $library does not exist"
done

# A library the compiler driver links by itself (the mathematics library) may
# be one of those loaded on first use: its symbols are then served by stubs,
# not by the library the driver names, which the link leaves out when it is
# given --as-needed.
startup=()
for file in "${shared[@]}"; do
  for library in "${lazy[@]}"; do
    [[ $(realpath "$file") == "$(realpath "$library")" ]] && continue 2
  done
  startup+=("$file")
done
shared=("${startup[@]}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Symbol tables as readelf -W prints them: rows "<n>: <value> <size> <type>
# <bind> <visibility> <section> <name>", the name of a shared library's symbol
# followed by its version; with several files each begins with "File: <file>"
# (an archive's members as "File: <archive>(<member>)"). readelf reads them
# many times faster than nm, which tries its plugins on every member.
symbols() {
  local status=0
  "$readelf" -W "$@" >"$work/out" 2>"$work/err" || status=$?
  if [[ -s $work/err ]] || ((status != 0)); then
    cat "$work/err" >&2
    fail "$readelf -W $* failed"
  fi
  cat "$work/out"
}
: >"$work/inputs" >"$work/shared" >"$work/lazy"
((${#inputs[@]})) && symbols -s "${inputs[@]}" | awk -v only="${inputs[0]}" '
  BEGIN { file = only }
  /^File: / { file = substr($0, 7); next }
  $1 ~ /^[0-9]+:$/ && NF >= 8 && $5 != "LOCAL" {
    if ($7 == "UND") { if ($5 == "GLOBAL") print "U", $8, file }
    else print "D", $8
  }' >"$work/inputs"
((${#shared[@]})) && symbols --dyn-syms "${shared[@]}" |
  awk '$1 ~ /^[0-9]+:$/ && NF >= 8 && $5 != "LOCAL" && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' >"$work/shared"

# Each lazily loaded library: its file name as the program loads it (the
# soname), the others of them it needs (they are loaded before it), and the
# symbols it defines: "<library> <name> function|variable". Version names are
# absolute symbols; untyped ones are markers of the link.
symbols -d --dyn-syms "${lazy[@]}" | awk -v lazy="$work/lazy" '
  BEGIN { library = 0 }
  /^File: / { library = seen++; next }
  /\(SONAME\)/ { sub(/.*\[/, ""); sub(/\]$/, ""); print "soname", library, $0; next }
  /\(NEEDED\)/ { sub(/.*\[/, ""); sub(/\]$/, ""); print "needed", library, $0; next }
  $1 ~ /^[0-9]+:$/ && NF >= 8 && $5 != "LOCAL" && $7 != "UND" && $7 != "ABS" && $4 != "NOTYPE" {
    sub(/@.*/, "", $8)
    print library, $8, ($4 == "FUNC" || $4 == "IFUNC") ? "function" : "variable" >lazy
  }' >"$work/dynamic"
sonames=()
for ((i = 0; i < ${#lazy[@]}; ++i)); do
  soname=$(awk -v library="$i" '$1 == "soname" && $2 == library { print $3 }' "$work/dynamic")
  sonames+=("${soname:-${lazy[i]##*/}}")
done
needs=()
for ((i = 0; i < ${#lazy[@]}; ++i)); do
  mask=0
  while read -r _ library needed; do
    ((library == i)) || continue
    for ((j = 0; j < ${#lazy[@]}; ++j)); do
      ((j != i)) && [[ ${sonames[j]} == "$needed" ]] && mask=$((mask | (1 << j)))
    done
  done < <(grep '^needed ' "$work/dynamic")
  needs+=("$mask")
done

# The symbols to serve, each with its library: "function <name> <library>" or
# "variable <name> <library> <referring files...>". The first library that
# defines a symbol serves it.
awk '
  FILENAME == ARGV[1] { if (!($2 in library)) { library[$2] = $1; kind[$2] = $3 } next }
  FILENAME == ARGV[2] { elsewhere[$1] = 1; next }
  $1 == "D" { defined[$2] = 1; next }
  {
    name = $2; file = substr($0, length($1 " " $2 " ") + 1)
    if (!(name in referrers)) order[++count] = name
    # A set of the pairs seen, not a search of the growing list: mawk 1.3.4
    # can crash searching a long string it has just built.
    if (!((name, file) in refers)) { refers[name, file] = 1; referrers[name] = referrers[name] "\n" file }
  }
  END {
    for (i = 1; i <= count; ++i) {
      name = order[i]
      if ((name in defined) || (name in elsewhere) || !(name in library)) continue
      if (kind[name] == "function") print "function", name, library[name]
      else { gsub(/\n/, " ", referrers[name]); print "variable", name, library[name] referrers[name] }
    }
  }' "$work/lazy" "$work/shared" "$work/inputs" | sort -k2,2 >"$work/served"

if grep -q '^variable ' "$work/served"; then
  demangle=$(command -v c++filt || echo cat)
  {
    echo "$me: linking ${compiler##*/} ... fails: it refers to variables of libraries it loads on first use."
    echo "  Only functions can wait for their library to be loaded: a variable, virtual table or type"
    echo "  information is read in place, without a call that could load the library first. Reach it"
    echo "  through a function of the library instead, or give the program its own definition that"
    echo "  forwards to the library once it is loaded (as App/LazyLibraries.cpp does for libxml2's"
    echo "  xmlFree and the other allocator variables)."
    while read -r _ name library files; do
      echo "  $name ($("$demangle" <<<"$name")) of ${sonames[library]}, referred to by:"
      for file in $files; do echo "    $file"; done
    done < <(grep '^variable ' "$work/served")
  } >&2
  exit 1
fi

# The stubs and the tables App/LazyLibraries.cpp reads.
mkdir -p "$(dirname "$stubs")"
{
  echo "# Made by KelCli/App/LazyLibraries.sh when linking: the functions of libraries"
  echo "# loaded on first use. Rewritten at every link; do not edit."
  echo '	.section .note.GNU-stack,"",@progbits'
  awk '
    BEGIN { n = 0 }
    {
      name = $2; library[n] = $3; names[n] = name
      print "\t.text"
      print "\t.globl\t" name
      print "\t.hidden\t" name
      print "\t.type\t" name ", @function"
      print "\t.p2align 4"
      print name ":"
      print "\t.cfi_startproc"
      print "\tjmp\t*KelLazySlots+" 8 * n "(%rip)"
      print ".Lresolve" n ":"
      print "\tmovl\t$" n ", %r11d"
      print "\tjmp\t.Lresolve"
      print "\t.cfi_endproc"
      print "\t.size\t" name ", .-" name
      ++n
    }
    END {
      print "\t.data"
      print "\t.p2align 3"
      print "\t.globl\tKelLazySlots"
      print "\t.hidden\tKelLazySlots"
      print "KelLazySlots:"
      for (i = 0; i < n; ++i) print "\t.quad\t.Lresolve" i
      print "\t.section .data.rel.ro,\"aw\""
      print "\t.p2align 3"
      print "\t.globl\tKelLazySymbolNames"
      print "\t.hidden\tKelLazySymbolNames"
      print "KelLazySymbolNames:"
      for (i = 0; i < n; ++i) print "\t.quad\t.Lname" i
      print "\t.section .rodata"
      print "\t.p2align 1"
      print "\t.globl\tKelLazySymbolLibraries"
      print "\t.hidden\tKelLazySymbolLibraries"
      print "KelLazySymbolLibraries:"
      for (i = 0; i < n; ++i) print "\t.short\t" library[i]
      print "\t.section .rodata.str1.1,\"aMS\",@progbits,1"
      for (i = 0; i < n; ++i) print ".Lname" i ":\n\t.string\t\"" names[i] "\""
    }' "$work/served"
  cat <<'EOF'
	.text
	.p2align 4
# The first call of a stub comes here with the stub's number in r11 and the
# caller's arguments in place. The arguments (rdi, rsi, rdx, rcx, r8, r9,
# xmm0-7, rax for the vector count of a variadic call, r10 for a static chain;
# anything more is on the stack, which is left as it is) are kept while
# KelLazyResolve loads the library and points the slot at the function; then
# the stub's function is entered as if called directly. An exception from
# KelLazyResolve (a library that cannot be loaded) leaves through the caller.
.Lresolve:
	.cfi_startproc
	pushq	%rbp
	.cfi_def_cfa_offset 16
	.cfi_offset %rbp, -16
	movq	%rsp, %rbp
	.cfi_def_cfa_register %rbp
	pushq	%rax
	pushq	%rdi
	pushq	%rsi
	pushq	%rdx
	pushq	%rcx
	pushq	%r8
	pushq	%r9
	pushq	%r10
	subq	$128, %rsp
	movaps	%xmm0, 0(%rsp)
	movaps	%xmm1, 16(%rsp)
	movaps	%xmm2, 32(%rsp)
	movaps	%xmm3, 48(%rsp)
	movaps	%xmm4, 64(%rsp)
	movaps	%xmm5, 80(%rsp)
	movaps	%xmm6, 96(%rsp)
	movaps	%xmm7, 112(%rsp)
	movl	%r11d, %edi
	call	KelLazyResolve
	movq	%rax, %r11
	movaps	0(%rsp), %xmm0
	movaps	16(%rsp), %xmm1
	movaps	32(%rsp), %xmm2
	movaps	48(%rsp), %xmm3
	movaps	64(%rsp), %xmm4
	movaps	80(%rsp), %xmm5
	movaps	96(%rsp), %xmm6
	movaps	112(%rsp), %xmm7
	addq	$128, %rsp
	popq	%r10
	popq	%r9
	popq	%r8
	popq	%rcx
	popq	%rdx
	popq	%rsi
	popq	%rdi
	popq	%rax
	popq	%rbp
	.cfi_def_cfa %rsp, 8
	jmp	*%r11
	.cfi_endproc
EOF
  echo '	.section .data.rel.ro,"aw"'
  echo '	.p2align 3'
  echo '	.globl	KelLazyLibraryFiles'
  echo '	.hidden	KelLazyLibraryFiles'
  echo 'KelLazyLibraryFiles:'
  for ((i = 0; i < ${#lazy[@]}; ++i)); do echo "	.quad	.Llibrary$i"; done
  echo '	.section .rodata'
  echo '	.p2align 3'
  echo '	.globl	KelLazyLibraryNeeds'
  echo '	.hidden	KelLazyLibraryNeeds'
  echo 'KelLazyLibraryNeeds:'
  for mask in "${needs[@]}"; do echo "	.quad	$mask"; done
  echo '	.globl	KelLazyLibraryCount'
  echo '	.hidden	KelLazyLibraryCount'
  echo '	.p2align 2'
  echo 'KelLazyLibraryCount:'
  echo "	.long	${#lazy[@]}"
  echo '	.section .rodata.str1.1,"aMS",@progbits,1'
  # Ours are named from the program's folder, which the loader puts for $ORIGIN.
  for ((i = 0; i < ${#lazy[@]}; ++i)); do
    name=${sonames[i]}
    ((own[i])) && name=\$ORIGIN/$name
    printf '.Llibrary%d:\n\t.string\t"%s"\n' "$i" "$name"
  done
} >"$stubs.new"
mv "$stubs.new" "$stubs"

object=${stubs%.s}.o
"$compiler" -c -x assembler -o "$object" "$stubs"
# exec replaces this shell, so its EXIT trap would never run: the working
# folder goes first.
rm -rf "$work"
trap - EXIT
exec "$compiler" "$object" "${arguments[@]}"
