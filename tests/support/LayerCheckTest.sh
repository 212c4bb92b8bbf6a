#!/usr/bin/env bash
# The layer check on small trees: a tree that includes downwards passes, and
# each kind of include, link and C-linkage declaration against the map fails
# and is named.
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
    echo '#include "util/Helper.h"' >"$1/tesralink/media/Session.h"
    echo '#include "platform/Ini.h"' >"$1/tesralink/util/Helper.h"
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
    # The device facts under the stand-ins, the simulator and the library,
    # whose public record header forwards to them.
    mkdir -p "$1"/devicefacts "$1"/devsim
    printf '#include "RecordLengths.h"\n#include <cstdint>\n' >"$1/devicefacts/AlarmRecords.h"
    echo '' >"$1/devicefacts/RecordLengths.h"
    echo '#include "devicefacts/AlarmRecords.h"' >"$1/tesralink/TesraAlarmRecords.h"
    echo '#include "tesralink/TesraAlarmRecords.h"' >>"$1/vistrel/devconfig/kit/PageBase.h"
    echo '#include "devicefacts/AlarmRecords.h"' >>"$1/sdk/ravok/Ravok.h"
    printf '#include "devicefacts/AlarmRecords.h"\n#include "sdk/ravok/Ravok.h"\n' >"$1/devsim/SimRecords.cpp"
    printf 'add_library(devicefacts INTERFACE)\n' >"$1/devicefacts/CMakeLists.txt"
    printf 'add_library(TesraLink SHARED)\ntarget_link_libraries(TesraLink INTERFACE devicefacts)\n' \
        >"$1/tesralink/CMakeLists.txt"
    printf 'add_executable(devsim SimRecords.cpp)\ntarget_link_libraries(devsim PRIVATE devicefacts ravok)\n' \
        >"$1/devsim/CMakeLists.txt"
    # C linkage: the vendor call in its stand-in's header, the library's own
    # exports in its public header, a C header wrapped where it is included.
    printf '#ifdef __cplusplus\nextern "C" {\n#endif\nunsigned char match(const void *picture, int *out);\n' \
        >"$1/sdk/quodrel/Quodrel.h"
    printf '#ifdef __cplusplus\n}\n#endif\n' >>"$1/sdk/quodrel/Quodrel.h"
    printf 'extern "C" {\n/* exports */\nint Tesra_Client_Init(void);\nint AddPrivateHead(void *head);\n}\n' \
        >"$1/tesralink/TesraLink.h"
    printf 'extern "C" {\n#include <libavutil/log.h>\n}\nextern "C" const char *__lsan_default_suppressions()\n{\n' \
        >>"$1/devsim/SimRecords.cpp"
    printf '    return "";\n}\n' >>"$1/devsim/SimRecords.cpp"
}

# expect_line <name> <status> <file> <line> <text the report must hold>:
# the tree with <line> added to <file>.
expect_line() {
    local dir=$tmp/$1
    make_tree "$dir"
    [[ -n $3 ]] && echo "$4" >>"$dir/$3"
    local output status
    output=$("$check" "$dir" 2>&1)
    status=$?
    if [[ $status -ne $2 ]] || ! grep -qF -- "$5" <<<"$output"; then
        echo "FAIL $1: status $status, output:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

# expect <name> <status> <file> <include> <text the report must hold>
expect() {
    expect_line "$1" "$2" "$3" "#include \"$4\"" "$5"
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
# An include written with angle brackets resolves through the include path.
expect_line angle_include 1 vistrel/devconfig/encode/Encode.h "#include <devconfig/window/Window.h>" \
    "vistrel/devconfig/encode may not include vistrel/devconfig/window/Window.h"
# The device facts include nothing but themselves; the stand-ins and the
# simulator include them, never the library's record headers.
expect facts_up 1 devicefacts/RecordLengths.h "platform/Ini.h" "devicefacts may not include platform/Ini.h"
expect_line facts_system 1 devicefacts/RecordLengths.h "#include <QString>" \
    "devicefacts may include only cstddef, cstdint besides itself, not QString"
expect standin_library_records 1 sdk/ravok/Ravok.h "tesralink/TesraAlarmRecords.h" \
    "sdk/ravok may not include tesralink/TesraAlarmRecords.h"
expect devsim_library_records 1 devsim/SimRecords.cpp "tesralink/TesraAlarmRecords.h" \
    "devsim may not include tesralink/TesraAlarmRecords.h"

expect_line vendor_link 1 vistrel/ui/CMakeLists.txt "target_link_libraries(vistrel_objs PRIVATE ravok)" \
    "vistrel/ui/CMakeLists.txt:1: vistrel/ui may not link ravok (sdk/ravok)"
expect_line vendor_link_multiline 1 vistrel/liveview/CMakeLists.txt "target_link_libraries(vistrel_objs
    PUBLIC # the live view
    ravok)" "vistrel/liveview may not link ravok (sdk/ravok)"
expect_line library_link_up 1 sdk/ravok/CMakeLists.txt "target_link_libraries(ravok PRIVATE media)" \
    "sdk/ravok may not link media (tesralink/media)"
# The stand-ins and the simulator link nothing of the library, not even the
# whole of it.
expect_line standin_links_library 1 sdk/ravok/CMakeLists.txt "target_link_libraries(ravok PRIVATE TesraLink)" \
    "sdk/ravok may not link TesraLink (tesralink)"
expect_line devsim_links_library 1 devsim/CMakeLists.txt "target_link_libraries(devsim PRIVATE TesraLink)" \
    "devsim may not link TesraLink (tesralink)"

# A vendor call is reached through its stand-in's header, never declared
# with extern "C" outside sdk/, in either form.
expect_line vendor_call_declared 1 vistrel/liveview/Join.cpp \
    'extern "C" unsigned char match(const void *picture, int *out);' \
    "vistrel/liveview/Join.cpp:2: vistrel/liveview declares the vendor call match"
expect_line vendor_call_block 1 vistrel/ui/Kit.h 'extern "C" {
// the matcher
unsigned char match(const void *, int *);
}' "vistrel/ui/Kit.h:4: vistrel/ui declares the vendor call match"
expect_line vendor_call_defined 1 devsim/SimRecords.cpp 'extern "C" unsigned char match(const void *, int *)
{
    return 0;
}' "devsim defines the vendor call match"
expect_line c_declaration 1 vistrel/core/Facade.h 'extern "C" int Tesra_Client_Init(void);' \
    "vistrel/core declares Tesra_Client_Init with extern"

if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "layer check: all cases behave"
