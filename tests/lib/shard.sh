# Sharding of the test scripts that loop over every program: a script
# given K/N takes only the items whose index (counted from 0, in the order
# it visits them) is K modulo N, so that ctest -j runs the N shards in
# parallel. Sourced by the scripts:
#   . "$here/../lib/shard.sh" "${3:-0/1}"
#   for f in ...; do in_shard || continue; ...; done
shard_k=${1%/*}
shard_n=${1#*/}
case "$shard_k/$shard_n" in
  *[!0-9/]* | /* | */ | */0) echo "bad shard: $1 (expected K/N)" >&2; exit 2 ;;
esac
[ "$shard_k" -lt "$shard_n" ] || { echo "bad shard: $1 (K must be below N)" >&2; exit 2; }
shard_index=-1

# True for the next item when it belongs to this shard.
in_shard() {
  shard_index=$((shard_index + 1))
  [ $((shard_index % shard_n)) -eq "$shard_k" ]
}
