#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop reads from it, then builds
# the Debian package and checks its dependencies and its program.
# Usage: check-install.sh BUILD_DIR APP_ID VERSION
set -uo pipefail
build=${1:?}
id=${2:?}
version=${3:?}
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }

desktop="$prefix/share/applications/$id.desktop"
mime="$prefix/share/mime/packages/$id.xml"
icon="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
meta="$prefix/share/metainfo/$id.metainfo.xml"
manpage="$prefix/share/man/man1/pole-figures.1.gz"
# The window's and the paper drawing's modules, in a folder of their own under the library folder.
module=$(find "$prefix" -path "$prefix/lib*/pole-figures/pole-figures-window.so" -print -quit)
[ -n "$module" ] || fail "not installed: lib/pole-figures/pole-figures-window.so"
paper_module=$(find "$prefix" -path "$prefix/lib*/pole-figures/pole-figures-paper.so" -print -quit)
[ -n "$paper_module" ] || fail "not installed: lib/pole-figures/pole-figures-paper.so"
for f in "$prefix/bin/pole-figures" "$desktop" "$mime" "$icon" "$meta" "$manpage"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done

# The program renders a file headless, byte for byte the picture of the build tree's program.
# Usage: renders LABEL PROGRAM
sample="$(dirname "$0")/../tests/data/popla.epf"
"$build/pole-figures" render --mode contours "$sample" -o "$work/want.png" ||
  fail "the build tree's program did not render"
renders() {
  rm -f "$work/render.png"
  "$2" render --mode contours "$sample" -o "$work/render.png" >"$work/render.log" 2>&1 ||
    { cat "$work/render.log"; fail "$1 render"; return; }
  cmp -s "$work/render.png" "$work/want.png" || fail "$1 render wrote another picture"
  # A paper figure, drawn by the module found beside the program.
  rm -f "$work/render.pdf"
  "$2" render --mode contours "$sample" -o "$work/render.pdf" >"$work/render.log" 2>&1 ||
    { cat "$work/render.log"; fail "$1 render of a PDF"; return; }
  [ "$(head -c 4 "$work/render.pdf")" = "%PDF" ] || fail "$1 render wrote no PDF"
}

# The installed program runs from its new place (no path into the build tree left in it): the
# modules are found beside it under lib/, and the renderer of the window style needs neither.
[ "$("$prefix/bin/pole-figures" --version 2>&1)" = "pole-figures $version" ] ||
  fail "installed pole-figures --version"
renders installed "$prefix/bin/pole-figures"
for f in "$prefix/bin/pole-figures" "$module" "$paper_module"; do
  [ -n "$f" ] && readelf -d "$f" | grep -E -q 'RPATH|RUNPATH' && fail "${f#"$prefix"/} keeps an RPATH"
done
# A render of the window's style starts without loading Qt or cairo: only the modules need them.
readelf -d "$prefix/bin/pole-figures" | grep -E -q 'NEEDED.*(libQt6|libcairo|libfreetype)' &&
  fail "bin/pole-figures itself links Qt or cairo"

# The manual page: man formats it without a complaint, and it covers the window and render.
if [ -f "$manpage" ]; then
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" 2>"$work/man.err") ||
    fail "man cannot format the manual page"
  [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "man warned about the manual page"; }
  for text in "pole-figures $version" Przerysuj "<- Przerysuj" "pole-figures render" --mode \
    --output-dir "Exit status"; do
    grep -q -F -- "$text" <<<"$page" || fail "the manual page does not mention $text"
  done
  # Installed where man looks: the prefix's share/man.
  MANPATH="$prefix/share/man" man -w pole-figures >/dev/null 2>&1 || fail "man -w pole-figures"
fi

# Desktop entry: valid with no error, warning or hint, opening the file it is given.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -E -i '(error|warning|hint):' <<<"$out" && fail "desktop-file-validate reported problems"
grep -qx 'Exec=pole-figures %f' "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
grep -q '^MimeType=.*text/x-popla-pole-figure;' "$desktop" || fail "MimeType line"
# One main category, so the program shows once in the menu.
grep -qx 'Categories=Science;Physics;' "$desktop" || fail "Categories line"

# AppStream data: valid under the strictest offline check, and naming the desktop entry.
appstreamcli validate --no-net --pedantic "$meta" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "appstreamcli validate"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "launchable"

# The MIME type: the database built from it claims *.pf and *.epf in any case.
xmllint --noout "$mime" "$icon" || fail "XML of the MIME type or the icon"
update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
for glob in '*.pf' '*.epf'; do
  line=$(grep -F ":text/x-popla-pole-figure:$glob" "$prefix/share/mime/globs2")
  [ -n "$line" ] || fail "MIME glob $glob missing"
  grep -q ':cs' <<<"$line" && fail "MIME glob $glob is case-sensitive"
done
# The other layouts: an XRDML glob, and magic rules that recognise each by its content.
grep -qF ':application/vnd.panalytical.xrdml+xml:*.xrdml' "$prefix/share/mime/globs2" ||
  fail "MIME glob *.xrdml missing"
for type in application/vnd.panalytical.xrdml+xml text/x-labotex-pole-figure \
  text/x-xpert-pole-figure text/x-bruker-uxd text/x-rigaku-pole-figure \
  text/x-seifert-pole-figure application/x-bruker-gadds-pole-figure text/x-labotex-ppf \
  text/x-rigaku-ras-pole-figure; do
  grep -qF "[80:$type]" "$prefix/share/mime/magic" || fail "MIME magic for $type missing"
  grep -q "^MimeType=.*$type;" "$desktop" || fail "MimeType line lacks $type"
done

# The Debian package: libraries found by dpkg-shlibdeps, the desktop files inside, and a program
# that starts from the unpacked tree.
if cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1; then
  deb=$(ls "$work"/pkg/pole-figures_"$version"_*.deb 2>/dev/null | head -n1)
  if [ -n "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    # The Qt libraries come from the window module, libpng and cairo from the program.
    for lib in libqt6widgets6 libqt6gui6 libqt6core6 libpng16-16 libc6 libstdc++6 qt6-qpa-plugins \
      libcairo2 libfreetype6 libfontconfig1 fonts-dejavu-core; do
      grep -q "\b$lib\b" <<<"$depends" || fail "package does not depend on $lib ($depends)"
    done
    dpkg-deb -c "$deb" >"$work/contents"
    for f in ./usr/bin/pole-figures "./usr/share/applications/$id.desktop" \
      "./usr/share/mime/packages/$id.xml" "./usr/share/metainfo/$id.metainfo.xml" \
      "./usr/share/icons/hicolor/scalable/apps/$id.svg" ./usr/share/man/man1/pole-figures.1.gz \
      "./usr/${module#"$prefix"/}" "./usr/${paper_module#"$prefix"/}"; do
      grep -q " $f\$" "$work/contents" || fail "package lacks $f"
    done
    dpkg-deb -x "$deb" "$work/unpacked"
    [ "$("$work/unpacked/usr/bin/pole-figures" --version 2>&1)" = "pole-figures $version" ] ||
      fail "packaged pole-figures --version"
    renders packaged "$work/unpacked/usr/bin/pole-figures"
    # Debian's own checks of the package, when lintian is installed: no error and no warning.
    if command -v lintian >/dev/null 2>&1; then
      lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
      grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reported errors or warnings"
    else
      echo "lintian not installed: the package's lintian check is skipped"
    fi
  else
    fail "cpack made no pole-figures_${version}_*.deb"
  fi
else
  cat "$work/cpack.log"
  fail "cpack -G DEB"
fi

if [ $failed -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
