# Builds the installer from the folder the zip holds, unpacked:
#   cmake -DVERSION=1.2.3.4 -DSTAGE=folder -DICON=program.ico -DOUTPUT=/path/of/file.msi -P msi.cmake
# The product and package codes are derived from the version, never drawn
# at random, and the installer and the files in it are dated with
# tools/source-date-epoch, so that the same source gives the same installer.
# The upgrade code never changes: it ties every version together.
set(upgrade_code 2AA17EC5-ED6A-4935-B164-035BCB3D0784)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${VERSION}" TYPE SHA1 UPPER)
# wixl dates the installer with the clock, so it runs on a clock set to the
# release's time, and draws the package code at random, so that is set
# after; the files in it keep their own dates, so they get the release's.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../../tools/source-date-epoch
  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date --utc --date=@${epoch} "+%Y-%m-%d %H:%M:%S"
  OUTPUT_VARIABLE clock OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files LIST_DIRECTORIES true ${STAGE}/*)
execute_process(COMMAND touch --no-dereference --date=@${epoch} ${STAGE} ${files} COMMAND_ERROR_IS_FATAL ANY)
set(on_release_clock ${CMAKE_COMMAND} -E env TZ=UTC faketime -f "@${clock}")
# wixl finds files only by paths relative to the folder it runs in.
file(RELATIVE_PATH icon ${STAGE} ${ICON})
execute_process(
  COMMAND ${on_release_clock} wixl --arch x64 --output ${OUTPUT}
    --define Version=${VERSION} --define UpgradeCode=${upgrade_code}
    --define ProductCode=${product_code} --define Stage=. --define Icon=${icon}
    ${CMAKE_CURRENT_LIST_DIR}/orvelin-rating-calc.wxs
  WORKING_DIRECTORY ${STAGE}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${on_release_clock} msibuild ${OUTPUT}
    -s "Orvelin Rating Calc ${VERSION} installer" "Orvelin Rating Calc team" "x64;1033" "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
