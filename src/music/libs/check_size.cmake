# Fails the build when a library outgrows the slot field it is carried in. The oversized
# file is removed so that the next build does not take it as up to date.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE} is ${size} bytes; its slot field holds ${LIMIT}.")
endif()
