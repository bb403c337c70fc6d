#!/usr/bin/env bash
# Builds the Windows Installer package of Corvane XE with wixl (msitools) from
# packaging/windows/Corvane.wxs, then adds with msibuild what wixl cannot
# express. Called by the build (cmake/PackagingWindows.cmake).
# Usage: build-msi.sh x86|x64 VERSION CORVANE_SCR ICON NOTICES SAVER_CHOICE_EXE OUTPUT.msi
# The same inputs and SOURCE_DATE_EPOCH (seconds since 1970; required) give
# the same file, byte for byte: the product code follows from the version and
# architecture, the package code from everything the package is built from,
# and every time in it is SOURCE_DATE_EPOCH.
set -euo pipefail
if [ $# -ne 7 ]; then
  echo "usage: $0 x86|x64 VERSION CORVANE_SCR ICON NOTICES SAVER_CHOICE_EXE OUTPUT.msi" >&2
  exit 2
fi
arch=$1 version=$2 scr=$3 icon=$4 notices=$5 choice=$6 output=$7
case "$arch" in
  x86) win64=no ;;
  x64) win64=yes ;;
  *) echo "build-msi.sh: architecture must be x86 or x64, not '$arch'" >&2; exit 2 ;;
esac
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "build-msi.sh: version '$version' is not MAJOR.MINOR.PATCH" >&2
  exit 2
fi
epoch=${SOURCE_DATE_EPOCH:-}
if ! [[ "$epoch" =~ ^[0-9]+$ ]]; then
  echo "build-msi.sh: SOURCE_DATE_EPOCH must be set to seconds since 1970, not '$epoch'" >&2
  exit 2
fi
for f in "$scr" "$icon" "$notices" "$choice"; do
  [ -f "$f" ] || { echo "build-msi.sh: no file $f" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# wixl only warns about attributes it does not know and then leaves them out:
# any warning fails the build, so nothing of Corvane.wxs is lost unnoticed.
# wixl finds files by names relative to the folder it works in: everything it
# reads is copied there.
cp "$here/Corvane.wxs" "$tmp/Corvane.wxs"
cp "$scr" "$tmp/Corvane.scr"
cp "$icon" "$tmp/Corvane.ico"
cp "$notices" "$tmp/THIRD-PARTY-NOTICES.txt"
cp "$choice" "$tmp/corvane-saver-choice.exe"
# The cabinet keeps each file's time.
touch -d "@$epoch" "$tmp/Corvane.scr" "$tmp/Corvane.ico" "$tmp/THIRD-PARTY-NOTICES.txt" "$tmp/corvane-saver-choice.exe"
upgrade_code=$(sed -n 's/.*UpgradeCode="\([0-9A-Fa-f-]*\)".*/\1/p' "$here/Corvane.wxs")
product_code=$(/usr/bin/python3 "$here/msi_stamp.py" product-code "$upgrade_code" "$version" "$arch")
(cd "$tmp" && wixl -a "$arch" -D Version="$version" -D Win64="$win64" -D ProductCode="$product_code" -D ScrSource=Corvane.scr \
  -D IconSource=Corvane.ico -D NoticesSource=THIRD-PARTY-NOTICES.txt \
  -D SaverChoiceSource=corvane-saver-choice.exe -o package.msi Corvane.wxs) 2>"$tmp/wixl.log" || { cat "$tmp/wixl.log" >&2; exit 1; }
if [ -s "$tmp/wixl.log" ]; then
  cat "$tmp/wixl.log" >&2
  echo "build-msi.sh: wixl reported problems" >&2
  exit 1
fi

# What wixl 0.101 has no element or attribute for:
# - RemoveFile: the settings file Corvane.ini goes on uninstall;
# - MajorUpgrade's Schedule: the older version is removed after the new one
#   is installed (afterInstallFinalize). The two share their components,
#   which then stay, with Corvane.ini beside the program; only what the new
#   version no longer has goes with the old one;
# - ARPINSTALLLOCATION: the folder shown with the entry under installed apps;
# - the Upgrade row that finds this version from the other package (x86 or
#   x64: another product code) for the launch condition in Corvane.wxs;
# - custom actions that run a program of the Binary table (wixl leaves their
#   source out). corvane-saver-choice runs deferred, inside the transaction,
#   each step after its rollback action (which puts back what the step
#   changed, should the transaction fail later) and before the commit action
#   (which forgets the rollback's copy):
#   - first (type 1026: its failure fails and rolls back the install): on the
#     first install only (never in a removal, even of a product that Windows
#     Installer no longer counts as installed), after the files and registry
#     values are in place. An upgrade, a repair or a re-run changes nothing
#     of the user's choice;
#   - give-back (type 1090: a failure does not block the removal): on a
#     removal that is no upgrade's, while Corvane.scr is still there (before
#     RemoveFiles). Where the old product's removal runs it during an upgrade
#     anyway (Wine's msi sets no UPGRADINGPRODUCTCODE), the program sees the
#     new product still holding Corvane.scr (component Saver) and gives
#     nothing back.
saver_component=$(sed -n 's/.*Component Id="Saver" Guid="\([0-9A-Fa-f-]*\)".*/\1/p' "$here/Corvane.wxs")
choice_args="\"[INSTALLDIR]Corvane.scr\" [ProductCode] [\\{]$saver_component[\\}]"
first='NOT Installed AND NOT REMOVE AND NOT WIX_UPGRADE_DETECTED'
give_back='REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE'
action() {  # NAME TYPE STEP CONDITION SEQUENCE
  printf '%s\n' -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('$1', $2, 'SaverChoice', '$3 ${choice_args//\'/\'\'}')" \
    -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('$1', '${4//\'/\'\'}', $5)"
}
mapfile -t choice_queries < <(
  action UndoGiveBackChoice 1346 rollback "$give_back" 3490
  action GiveBackChoice 1090 give-back "$give_back" 3491
  action UndoChooseCorvane 1346 rollback "$first" 6590
  action ChooseCorvane 1026 first "$first" 6591
  action ForgetChoiceUndo 1602 commit "($first) OR ($give_back)" 6592)
msibuild "$tmp/package.msi" "${choice_queries[@]}" \
  -q "INSERT INTO RemoveFile (FileKey, Component_, FileName, DirProperty, InstallMode) VALUES ('RemoveSettingsFile', 'Saver', 'Corvane.ini', 'INSTALLDIR', 2)" \
  -q "UPDATE InstallExecuteSequence SET Sequence=6601 WHERE Action='RemoveExistingProducts'" \
  -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('SetARPINSTALLLOCATION', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')" \
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('SetARPINSTALLLOCATION', 1001)" \
  -q "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Language, Attributes, ActionProperty) VALUES ('{$upgrade_code}', '$version', '$version', '', 770, 'CORVANE_OTHER_BUILD')" \
  -q "UPDATE Property SET Value='WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;CORVANE_OTHER_BUILD' WHERE Property='SecureCustomProperties'"
/usr/bin/python3 "$here/msi_stamp.py" stamp "$tmp/package.msi" "$epoch" "$version $arch" "$here/Corvane.wxs" "$0" \
  "$tmp/Corvane.scr" "$tmp/Corvane.ico" "$tmp/THIRD-PARTY-NOTICES.txt" "$tmp/corvane-saver-choice.exe" >/dev/null
mkdir -p "$(dirname "$output")"
mv "$tmp/package.msi" "$output"
