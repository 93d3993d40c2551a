# Writes the build date header; run at every build, the header changes only when the
# date does (honours SOURCE_DATE_EPOCH for reproducible builds).
string(TIMESTAMP build_date "%Y-%m-%d")
file(WRITE ${OUTPUT}.new "#pragma once\n#define KALVIO_BUILD_DATE \"${build_date}\"\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
