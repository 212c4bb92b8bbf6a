#!/usr/bin/env bash
# The layer check on small trees: a tree that includes downwards passes, and
# each kind of include against the map fails and is named.
set -u
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# make_tree <dir>: a tree whose includes all go downwards.
make_tree() {
    mkdir -p "$1"/vistrel/{app,core,ui,liveview} "$1"/tesralink/{media,util} "$1"/sdk/{quodrel,ravok} "$1"/platform
    echo '#include "liveview/Page.h"' >"$1/vistrel/app/Shell.cpp"
    echo '#include "ui/Kit.h"' >"$1/vistrel/liveview/Page.h"
    echo '#include "core/Facade.h"' >"$1/vistrel/ui/Kit.h"
    echo '#include "tesralink/TesraLink.h"' >"$1/vistrel/core/Facade.h"
    echo '' >"$1/tesralink/TesraLink.h"
    echo '#include "util/Helper.h"' >"$1/tesralink/media/Session.h"
    echo '#include "platform/Ini.h"' >"$1/tesralink/util/Helper.h"
    echo '' >"$1/sdk/quodrel/Quodrel.h"
    echo '' >"$1/sdk/ravok/Ravok.h"
    echo '' >"$1/platform/Ini.h"
    # The link edges: a stand-in library and the live view, which calls the
    # image matching library itself.
    printf 'add_library(ravok SHARED Ravok.cpp)\n' >"$1/sdk/ravok/CMakeLists.txt"
    printf 'add_library(quodrel SHARED Quodrel.cpp)\n' >"$1/sdk/quodrel/CMakeLists.txt"
    printf 'add_library(media OBJECT Session.cpp)\ntarget_link_libraries(media PRIVATE ravok Qt6::Core)\n' \
        >"$1/tesralink/media/CMakeLists.txt"
    printf 'target_link_libraries(vistrel_objs PUBLIC $<LINK_ONLY:quodrel>)\n' >"$1/vistrel/liveview/CMakeLists.txt"
    echo '#include "sdk/quodrel/Quodrel.h"' >"$1/vistrel/liveview/Join.cpp"
    # The configuration window over its pages over the page kit.
    mkdir -p "$1"/vistrel/devconfig/{window,kit,encode,record}
    echo '#include "devconfig/window/Window.h"' >>"$1/vistrel/app/Shell.cpp"
    echo '#include "devconfig/encode/Encode.h"' >"$1/vistrel/devconfig/window/Window.h"
    echo '#include "devconfig/kit/PageBase.h"' >"$1/vistrel/devconfig/encode/Encode.h"
    echo '#include "ui/Kit.h"' >"$1/vistrel/devconfig/kit/PageBase.h"
    echo '#include "devconfig/kit/PageBase.h"' >"$1/vistrel/devconfig/record/Plan.h"
}

# expect <name> <status> <file> <include> <text the report must hold>
expect() {
    local dir=$tmp/$1
    make_tree "$dir"
    [[ -n $3 ]] && echo "#include \"$4\"" >>"$dir/$3"
    local output status
    output=$("$check" "$dir" 2>&1)
    status=$?
    if [[ $status -ne $2 ]] || ! grep -qF -- "$5" <<<"$output"; then
        echo "FAIL $1: status $status, output:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

expect downwards 0 "" "" "every include and link goes downwards"
expect core_up_to_app 1 vistrel/core/Facade.h "app/Shell.cpp" "vistrel/core may not include vistrel/app/Shell.cpp"
expect kit_up_to_feature 1 vistrel/ui/Kit.h "liveview/Page.h" "vistrel/ui may not include vistrel/liveview/Page.h"
expect library_internal 1 vistrel/liveview/Page.h "tesralink/media/Session.h" "may not include tesralink/media/Session.h"
expect vendor_header 1 vistrel/liveview/Page.h "sdk/ravok/Ravok.h" "may not include sdk/ravok/Ravok.h"
expect vendor_header_in_kit 1 vistrel/ui/Kit.h "sdk/quodrel/Quodrel.h" "vistrel/ui may not include sdk/quodrel/Quodrel.h"
expect page_up_to_window 1 vistrel/devconfig/encode/Encode.h "devconfig/window/Window.h" \
    "vistrel/devconfig/encode may not include vistrel/devconfig/window/Window.h"
expect kit_up_to_page 1 vistrel/devconfig/kit/PageBase.h "devconfig/record/Plan.h" \
    "vistrel/devconfig/kit may not include vistrel/devconfig/record/Plan.h"
expect page_to_page 1 vistrel/devconfig/record/Plan.h "devconfig/encode/Encode.h" \
    "vistrel/devconfig/record may not include vistrel/devconfig/encode/Encode.h"
expect library_up 1 tesralink/util/Helper.h "media/Session.h" "tesralink/util may not include tesralink/media/Session.h"

# expect_link <name> <status> <CMakeLists.txt> <line> <text the report must hold>
expect_link() {
    local dir=$tmp/$1
    make_tree "$dir"
    echo "$4" >>"$dir/$3"
    local output status
    output=$("$check" "$dir" 2>&1)
    status=$?
    if [[ $status -ne $2 ]] || ! grep -qF -- "$5" <<<"$output"; then
        echo "FAIL $1: status $status, output:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

expect_link vendor_link 1 vistrel/ui/CMakeLists.txt "target_link_libraries(vistrel_objs PRIVATE ravok)" \
    "vistrel/ui/CMakeLists.txt:1: vistrel/ui may not link ravok (sdk/ravok)"
expect_link vendor_link_multiline 1 vistrel/liveview/CMakeLists.txt "target_link_libraries(vistrel_objs
    PUBLIC # the live view
    ravok)" "vistrel/liveview may not link ravok (sdk/ravok)"
expect_link library_link_up 1 sdk/ravok/CMakeLists.txt "target_link_libraries(ravok PRIVATE media)" \
    "sdk/ravok may not link media (tesralink/media)"

if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "layer check: all cases behave"
