# Builds the installer from the folder the zip holds, unpacked:
#   cmake -DVERSION=1.2.3.4 -DSTAGE=folder -DICON=program.ico -DOUTPUT=/path/of/file.msi -P msi.cmake
# The product and package codes are derived from the version, never drawn
# at random, so that the same version gives the same installer. The upgrade
# code never changes: it ties every version together.
set(upgrade_code 2AA17EC5-ED6A-4935-B164-035BCB3D0784)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${VERSION}" TYPE SHA1 UPPER)
# wixl finds files only by paths relative to the folder it runs in.
file(RELATIVE_PATH icon ${STAGE} ${ICON})
execute_process(
  COMMAND wixl --arch x64 --output ${OUTPUT}
    --define Version=${VERSION} --define UpgradeCode=${upgrade_code}
    --define ProductCode=${product_code} --define PackageCode=${package_code}
    --define Stage=. --define Icon=${icon}
    ${CMAKE_CURRENT_LIST_DIR}/orvelin-rating-calc.wxs
  WORKING_DIRECTORY ${STAGE}
  COMMAND_ERROR_IS_FATAL ANY)
