// Module entry: the globals through which every host service is reached, mcn_main, and the
// image and version records it hands out.
#include <string.h>

#include "contract/gcb_layout.h"
#include "modules/binding/host_access.h"
#include "modules/binding/module_entry.h"
#include "modules/binding/family_registration.h"
#include "module_settings.h"

extern "C" {

void *v_global_gcb_anchor;
void *v_global_pidb_anchor;
void *Exported_TKHandle;

MONRD_EXPORT extern const pcn_record MONRD_PCN;  // the family's own record (family_tables.cpp)

// The legal notice is one line of exactly 88 characters (checked by the build as well).
static const char legal_notice[] = MONRD_LEGAL_NOTICE;
static_assert(sizeof legal_notice == 88 + 1);

const vi_record vi_mcn = {
    VI_MARKER,
    VI_MAGIC,
    0,
    8,
    "9.04",
    "9.04.01M6P110718",
    "Nov  7 2018",
    {},
    mcn_pcns,
    legal_notice,
    "001",
};

const void *const mcn_pcns[2] = {&MONRD_PCN, nullptr};

static const char empty[] = "";
static const char hotfix[] = "VEK_VERSION_HOTFIX_NUMBER=                                       ";
static const char description[] = "VERCON_IMAGE_DESCRIPTION=                                        ";
static_assert(sizeof hotfix == 65 + 1 && sizeof description == 65 + 1);
static_assert(sizeof MONRD_IDENT8 == 8 + 1 && sizeof MONRD_IDENT19 == 19 + 1 && sizeof MONRD_IDENT36 == 36 + 1);

static const version_record info = {
    "9.04.01M6P11072018",
    MONRD_BUILD_TREE,
    empty,
    MONRD_BUILD_TIME,
    "base",
    MONRD_IDENT8,
    "fnc",
    MONRD_IDENT19,
    empty,
    "version",
    "::",
    empty,
    hotfix,
    MONRD_IDENT36,
    description,
    MONRD_BUILD_MACHINE,
    MONRD_BUILD_TIME_TEXT,
    {},
};

void himodcn(void) {}

const vi_record *mcn_main(void *gcb_anchor, void *pidb_anchor)
{
    v_global_gcb_anchor = gcb_anchor;
    v_global_pidb_anchor = pidb_anchor;
    himodcn();
    Exported_TKHandle = host_pointer_at(v_global_gcb_anchor, GCB_TKHANDLE);
    return &vi_mcn;
}

void tkvercn1(void *destination)
{
    memcpy(destination, &info, sizeof info);
}

}  // extern "C"
