# The fuzz targets (fuzz_<name>.cpp) and, for each, the engine files it tests; every
# target also links the core library. Shared by the fuzz build and by the tests that
# replay the saved inputs.
set(folvex_fuzz_targets syncsetfile settings wildcard revisionname)
set(folvex_fuzz_engine_files_wildcard listing/wildcard.cpp)
set(folvex_fuzz_engine_files_revisionname base/filenames.cpp revisions/revisionnames.cpp)
