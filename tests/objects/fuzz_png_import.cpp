// libFuzzer target of the PNG import: the bytes reach PNG_READ through
// fmemopen and the record text of its input macro goes through the
// document reader, as a picture read for a drawing window; any input must
// import or fail cleanly, without a crash, a leak or undefined behaviour.
#include <cstdint>
#include <cstdio>

#include "import_util.h"
#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

namespace {

bool init() {
    err_log = fopen("/dev/null", "w");
    install_test_import();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = init();
    (void)ready;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(data, size, "fuzz.png", test_window());
    delete l;
    delete READ_OBJECT_LIST::get_comment();
    return 0;
}
