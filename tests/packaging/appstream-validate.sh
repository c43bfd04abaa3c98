#!/bin/sh
# Usage: appstream-validate.sh validate METAINFO
#        appstream-validate.sh validate-tree ROOT
#
# AppStream's validator, pedantic and offline, with one allowance: the
# program has no home page, so its metainfo names none, and AppStream 1.0
# (Debian 13) warns of that (url-homepage-missing) where 0.16 (Debian 12)
# does not know the check. Anything else it reports fails.
set -eu
override=""
case "$(appstreamcli --version)" in
*" 0."*) ;;
*) override=--override=url-homepage-missing=info ;;
esac
exec appstreamcli "$1" --no-net --pedantic $override "$2"
