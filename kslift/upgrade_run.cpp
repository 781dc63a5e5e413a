// The upgrade run comes here.
